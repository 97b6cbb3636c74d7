#include "batch/batch_options.h"

namespace kvm::batch {

QString usage() {
    return QStringLiteral(
        "usage: kalvimo-batch [--program-folder DIR] [--seed N] --photos FILE... --print-tables\n"
        "  --program-folder DIR  the program folder to work in (default: the folder of this program)\n"
        "  --seed N              seed of the template draws, for repeatable albums\n"
        "  --photos FILE...      JPEG photos to import, in album order\n"
        "  --print-tables        print the photo table as tab-separated text\n");
}

bool parseOptions(const QStringList& args, Options* options, QString* error) {
    QStringList* list = nullptr;  // the option that takes the following file names
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--program-folder") || a == QLatin1String("--seed")) {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return false;
            }
            const QString value = args[++i];
            if (a == QLatin1String("--seed")) {
                bool ok = false;
                const unsigned seed = value.toUInt(&ok);
                if (!ok) {
                    *error = QStringLiteral("--seed needs a whole number, not \"%1\"").arg(value);
                    return false;
                }
                options->seed = seed;
            } else {
                options->programFolder = value;
            }
            list = nullptr;
        } else if (a == QLatin1String("--photos")) {
            list = &options->photos;
        } else if (a == QLatin1String("--print-tables")) {
            options->printTables = true;
            list = nullptr;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else if (list) {
            list->append(a);
        } else {
            *error = QStringLiteral("unexpected argument \"%1\"").arg(a);
            return false;
        }
    }
    if (options->photos.isEmpty()) {
        *error = QStringLiteral("no photos given");
        return false;
    }
    return true;
}

}  // namespace kvm::batch
