#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kvm::batch {

// What the command line of kalvimo-batch asks for.
struct Options {
    QString programFolder;       // empty: the folder of the executable
    std::optional<unsigned> seed;
    QStringList photos;
    bool printTables = false;
};

// Parses the arguments (without the program name). False with a message on
// a mistake the user should see with the usage text.
bool parseOptions(const QStringList& args, Options* options, QString* error);

QString usage();

}  // namespace kvm::batch
