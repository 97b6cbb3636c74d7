/*
 * Gives a test its own HOME: while an UninstallHome lives, HOME points at a temporary folder,
 * XDG_DATA_HOME is unset and XDG_CONFIG_HOME is HOME/.config. The destructor puts all three back.
 * files() snapshots every file below HOME, so tests can compare states before and after a run.
 * writeFile and desktopEntry build the inputs.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include "uninstaller/desktop_entry.h"
#include "uninstaller/removal.h"

namespace kvm::test {

// A throw-away HOME for one test: HOME and the XDG variables point into it
// while the object lives, and come back afterwards.
class UninstallHome {
public:
    UninstallHome() {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            saved_[name] = qgetenv(name);
            // Whether a variable was set is kept apart from its value, so an unset variable is
            // unset again rather than restored as empty.
            wasSet_[name] = qEnvironmentVariableIsSet(name);
        }
        home_ = QFileInfo(dir_.path()).canonicalFilePath();
        qputenv("HOME", home_.toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", (home_ + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~UninstallHome() {
        for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
            if (wasSet_.value(it.key())) qputenv(it.key().constData(), it.value());
            else qunsetenv(it.key().constData());
        }
    }
    // A copy would restore the environment a second time from its own destructor.
    UninstallHome(const UninstallHome&) = delete;
    UninstallHome& operator=(const UninstallHome&) = delete;

    QString path(const QString& relative = QString()) const {
        return relative.isEmpty() ? home_ : home_ + QLatin1Char('/') + relative;
    }

    // Every file under HOME (relative path -> content), to compare states.
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> out;
        collect(home_, out);
        return out;
    }

private:
    void collect(const QString& dir, QMap<QString, QByteArray>& out) const {
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& info : entries) {
            // Hidden folders such as .local and .config are walked. Symlinked folders are listed
            // but not followed.
            if (info.isDir() && !info.isSymLink()) {
                collect(info.filePath(), out);
                continue;
            }
            QFile f(info.filePath());
            f.open(QIODevice::ReadOnly);
            // Keys are relative to HOME, e.g. Desktop/notes.txt. A file that cannot be opened maps
            // to empty content.
            out.insert(QDir(home_).relativeFilePath(info.filePath()), f.readAll());
        }
    }

    QTemporaryDir dir_;
    QString home_;
    QMap<QByteArray, QByteArray> saved_;
    QMap<QByteArray, bool> wasSet_;
};

inline void writeFile(const QString& path, const QByteArray& content) {
    // Parent folders are made first. Open and write failures are not reported.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

// A desktop entry that starts `program`.
inline QByteArray desktopEntry(const QString& program, const QString& name = QStringLiteral("Kalvimo2017")) {
    // The Exec value goes through execFieldForPath, so paths with spaces or quotes survive
    // splitting.
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
           "\nExec=" + uninstall::execFieldForPath(program).toUtf8() + "\nIcon=kalvimo2017\n";
}

}  // namespace kvm::test
