/*
 * Handles the template-library options: takes them off the command line, adds and removes user
 * templates, lists the loaded library and switches photos' templates. takeTemplateOptions runs
 * first and leaves the remaining arguments for the other options' parser. printTemplates and
 * applyTemplateChanges read the board's template table, and applyTemplateChanges also needs the
 * photo table and the draw source. Failures are named on err: 2 for a bad value and 1 for an
 * action that failed.
 */
#include "batch/batch_templates.h"

#include <QRegularExpression>
#include <vector>

#include "album/photo_columns.h"
#include "core/board.h"
#include "photos/template_change.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "templates/user_template_folder.h"
#include "templates/user_templates.h"

namespace kvm::batch {

namespace {

void say(std::FILE* err, const QString& line) { std::fprintf(err, "kalvimo-batch: %s\n", qPrintable(line)); }

// These two names always ask for a drawn template, so a library template with either name cannot
// be picked by name.
bool drawsOne(const QString& name) {
    return name == QStringLiteral("随机换一个") || name == QLatin1String("random");
}

}  // namespace

// A value-taking option consumes the next argument whatever it is, even one starting with "--".
// Example: "--template-for 2:random --seed 5" gives templateFor {"2:random"} and leaves "--seed
// 5". Values are appended to what `options` already holds.
bool takeTemplateOptions(QStringList& args, TemplateOptions* options, QString* error) {
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QStringList* list = a == QLatin1String("--template-for")      ? &options->templateFor
                            : a == QLatin1String("--add-template")    ? &options->addTemplates
                            : a == QLatin1String("--remove-template") ? &options->removeTemplates
                                                                      : nullptr;
        if (list) {
            // When the option is the last argument the error returns before the assignment below,
            // so `args` is left untouched.
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 后面缺少取值").arg(a);
                return false;
            }
            list->append(args[++i]);
        } else if (a == QLatin1String("--list-templates")) {
            options->listTemplates = true;
        } else {
            rest << a;
        }
    }
    // The other arguments keep their order.
    args = rest;
    return true;
}

QString templateUsage() {
    return QStringLiteral(
        "      kalvimo-batch [--add-template FILE.json]... [--remove-template NAME]... [--list-templates]\n"
        "  --template-for ROW:NAME  把第 ROW 张相片所在的模板换成模板 NAME（可重复）；\n"
        "                        NAME 为“随机换一个”或 random 时随机换一个相片数量和方向相同的模板\n"
        "  --list-templates      打印模板库：名称、模板类型、相片数量、横竖照、帧数、自带或用户\n"
        "  --add-template FILE   把 Lottie 动画（.json 或 .lottie）加为用户模板，其中的图片即相框\n"
        "  --remove-template NAME  删除用户模板 NAME（自带模板不能删除）\n");
}

// Every add and every remove is attempted even after an earlier one fails, and any failure makes
// the result 1. Adds run before removes, so a name given to both is added and then removed. Each
// added template's name is printed on out.
int changeUserTemplates(const TemplateOptions& options, std::FILE* out, std::FILE* err) {
    int code = 0;
    for (const QString& file : options.addTemplates) {
        QString error;
        // An empty name is what marks a failed add.
        const QString name = library::addUserTemplate(file, &error);
        if (name.isEmpty()) {
            say(err, error);
            code = 1;
        } else {
            std::fprintf(out, "%s\n", qPrintable(name));
        }
    }
    for (const QString& name : options.removeTemplates) {
        QString error;
        if (!library::removeUserTemplate(name, &error)) {
            say(err, error);
            code = 1;
        }
    }
    return code;
}

void printTemplates(const Board& main, std::FILE* out) {
    const Table* templates = main.findTable(library::kTemplateTable);
    if (!templates) return;
    // The columns are the name, the type, the photo count, the counts by orientation, the frame
    // count and built-in or user.
    for (int r = 0; r < templates->count(); ++r) {
        const photos::PhotoKinds k = photos::templateSlots(*templates, r);
        QStringList kinds;
        // Only nonzero counts are listed and joined by spaces, so a template with no counted slots
        // gets an empty cell.
        if (k.landscape) kinds << QStringLiteral("横%1").arg(k.landscape);
        if (k.portrait) kinds << QStringLiteral("竖%1").arg(k.portrait);
        if (k.either) kinds << QStringLiteral("横竖皆可%1").arg(k.either);
        const QStringList cells{photos::templateName(*templates, r), templates->cell(r, library::kColType),
                                QString::number(k.total()), kinds.join(QLatin1Char(' ')),
                                templates->cell(r, library::kTemplateTableFrameColumn),
                                library::isUserTemplate(templates->cell(r, library::kColMoviePath))
                                    ? QStringLiteral("用户")
                                    : QStringLiteral("自带")};
        std::fprintf(out, "%s\n", qPrintable(cells.join(QLatin1Char('\t'))));
    }
}

int applyTemplateChanges(const TemplateOptions& options, Board& main, const WorkPaths& paths, DrawSource& draws,
                         const photos::CropSettings& crop, std::FILE* err) {
    if (options.templateFor.isEmpty()) return 0;
    const Table& photoTable = main.table(photos::kPhotoTable);
    const Table& templates = main.table(library::kTemplateTable);
    struct Change {
        int row;
        int templateRow;  // -1: drawn when it is applied
    };
    std::vector<Change> changes;
    // ".+" needs a non-empty name, so "3:" is a format error.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9}):(.+)$"));
    for (const QString& value : options.templateFor) {
        auto bad = [&](const QString& why) {
            std::fprintf(err, "kalvimo-batch: --template-for %s: %s\n", qPrintable(value), qPrintable(why));
            return 2;
        };
        const QRegularExpressionMatch m = form.match(value);
        if (!m.hasMatch()) return bad(QStringLiteral("格式应为 ROW:NAME（相片行从 1 数起，NAME 见 --list-templates）"));
        const int row = m.captured(1).toInt() - 1;
        if (row < 0 || row >= photoTable.count())
            return bad(QStringLiteral("没有第 %1 行相片；相册共有 %2 张相片").arg(m.captured(1)).arg(photoTable.count()));
        const QString name = m.captured(2);
        int templateRow = -1;
        // Named templates are resolved in this checking pass. A drawn one is picked only when its
        // change is applied, after the changes before it in the list.
        if (!drawsOne(name)) {
            templateRow = photos::findTemplate(templates, name);
            if (templateRow < 0) return bad(QStringLiteral("模板库中没有名为“%1”的模板").arg(name));
        }
        changes.push_back({row, templateRow});
    }
    for (const Change& c : changes) {
        QString error;
        int templateRow = c.templateRow;
        if (templateRow < 0) templateRow = photos::drawOtherTemplate(main, c.row, draws, &error);
        // A failed draw or a failed change prints the error and returns 1, and the changes already
        // applied stay.
        if (templateRow < 0 || !photos::changeTemplate(main, paths, c.row, templateRow, crop, &error)) {
            say(err, error);
            return 1;
        }
    }
    return 0;
}

}  // namespace kvm::batch
