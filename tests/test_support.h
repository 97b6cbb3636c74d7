#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kvm::test {

// The program folder this build lays out (programs and shipped content), and
// the desktop install script of the checkout. Only test_support.cpp knows the
// absolute paths, so that the other test files compile the same in every
// checkout and the compiler cache can reuse them.
QString builtProgramDir();
QString builtProgramFile(const QString& relative);
QString installDesktopScriptPath();
// Whether this build's programs run under AddressSanitizer. Known to
// test_support.cpp only: the other test files are compiled once, in the plain
// build, and linked into the sanitizer build as they are.
bool builtWithAddressSanitizer();

// A throw-away program folder for one test.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
    QString path(const QString& relative = QString()) const;
    // Writes a file, creating its folders.
    void write(const QString& relative, const QByteArray& content) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

}  // namespace kvm::test

#include <functional>

namespace kvm::test {

// Runs the event loop until the condition holds or the time is up. The
// time is only a guard against a wait that would never end: it is long
// enough for a loaded machine.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000);

// A message for the user must not carry English prose from the libraries
// underneath: no two Latin words in a row (file names may stay).
bool hasEnglishProse(const QString& message);

}  // namespace kvm::test

#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
