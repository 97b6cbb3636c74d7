/*
 * Builds the board's template tables from the library folders. load runs the steps in order. scan
 * finds the description and movie packages and pairs them into lists. readDescriptions reads each
 * paired description in memory, checks it and its movie, and adds a row to the template table;
 * readUserTemplates runs next. classify then sorts the rows by orientation class into the
 * landscape, portrait and advanced tables, and countSlots fills in their slot counts. Problems go
 * into the Report as messages for the user, and details go to the log.
 */
#include "templates/template_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>

#include "core/board.h"
#include "core/folder_ops.h"
#include "core/ini_file.h"
#include "core/text_decoding.h"
#include "core/work_paths.h"
#include "templates/description_check.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_pairing.h"
#include "templates/user_templates.h"

namespace kvm::library {

namespace {

// Only all-lowercase or all-uppercase ".rar" endings match; ".Rar" does not.
bool isPackageName(const QString& name) {
    return name.endsWith(QLatin1String(".rar")) || name.endsWith(QLatin1String(".RAR"));
}

// Walks depth-first in file-name order, so the result order does not depend on the file system.
// Symlinked folders are not followed, which also keeps link loops out.
void collect(const QString& folder, QStringList* out) {
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    QFileInfoList sorted = entries;
    std::sort(sorted.begin(), sorted.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo& e : sorted) {
        if (e.isDir()) {
            if (!e.isSymLink()) collect(e.filePath(), out);
        } else if (isPackageName(e.fileName())) {
            out->append(e.filePath());
        }
    }
}

}  // namespace

// Checks that the package unwraps through package::kTemplateDepth layers; a file that cannot be
// opened fails with Qt's error text.
bool movieExpands(const QString& movie, QString* error) {
    QFile f(movie);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    // Expanded in memory and thrown away: no working files to clean up, and
    // every layer's length and checksum are verified on the way.
    QByteArray plain;
    return package::unwrap(f.readAll(), package::kTemplateDepth, &plain, error);
}

QStringList findPackages(const QString& folder) {
    QStringList out;
    collect(folder, &out);
    return out;
}

// The scratch folder is wiped and recreated first. The four lists are cleared before its check, so
// a failure leaves them empty and returns false.
bool scan(Board& main, const WorkPaths& paths, Report* report, const std::function<void()>& pump) {
    const QString scratch = paths.path(kScratchFolder);
    removeTree(scratch);
    const bool scratchReady = createFolderPatiently(scratch, 20, pump);

    QStringList& all = main.lines(kScanList);
    QStringList& numbering = main.lines(kNumberingList);
    QStringList& descriptions = main.lines(kDescriptionList);
    QStringList& movies = main.lines(kMovieList);
    all.clear();
    numbering.clear();
    descriptions.clear();
    movies.clear();
    if (!scratchReady) {
        report->problems << QStringLiteral("无法创建模板临时文件夹：%1").arg(QDir::toNativeSeparators(scratch));
        return false;
    }

    const QStringList found02 = findPackages(paths.path(kDescriptionFolder));
    const QStringList found01 = findPackages(paths.path(kMovieFolder));
    // The scan list holds the descriptions first, then the movies.
    all << found02 << found01;

    const TemplatePairs pairs = pairTemplates(found02, found01);
    const auto names = [](const QStringList& files) {
        QStringList out;
        for (const QString& f : files) out << QFileInfo(f).fileName();
        return out.join(QStringLiteral("，"));
    };
    // When pairing is by name, unmatched files on each side are reported by name; otherwise only a
    // count mismatch is reported, together with the extra files.
    if (pairs.byName) {
        if (!pairs.lonelyDescriptions.isEmpty())
            report->problems << QStringLiteral("以下模板说明没有同名的模板文件，未使用：%1").arg(names(pairs.lonelyDescriptions));
        if (!pairs.lonelyMovies.isEmpty())
            report->problems << QStringLiteral("以下模板文件没有同名的模板说明，未使用：%1").arg(names(pairs.lonelyMovies));
    } else if (found02.size() != found01.size()) {
        // Example: 5 descriptions and 3 movies report 2 extra files.
        report->problems << QStringLiteral("模板说明与模板文件数量不一致（说明 %1 个，模板 %2 个），多出的 %3 个未使用：%4")
                                .arg(found02.size())
                                .arg(found01.size())
                                .arg(std::abs(found02.size() - found01.size()))
                                .arg(names(pairs.lonelyDescriptions + pairs.lonelyMovies));
    }
    // Pair j gets a line with 0-based positions 2(j-1) and 2j-1; for example, j = 3 gives "3=   4
    // 5".
    for (int j = 1; j <= pairs.descriptions.size(); ++j)
        numbering << QStringLiteral("%1=   %2   %3").arg(j).arg(2 * (j - 1)).arg(2 * j - 1);
    descriptions << pairs.descriptions;
    movies << pairs.movies;
    return true;
}

// Descriptions and movies are paired by index k, in the order scan put them into the lists.
void readDescriptions(Board& main, Report* report) {
    Table& table = main.table(kTemplateTable);
    table.clear();
    const QStringList& descriptions = main.lines(kDescriptionList);
    const QStringList& movies = main.lines(kMovieList);
    QStringList foreign;
    QStringList damagedMovies;
    QStringList unfit;
    for (int k = 0; k < descriptions.size(); ++k) {
        QString error;
        QByteArray text;
        // Read in memory: a working file per description made start-up wait
        // on the disk once per template.
        if (!package::readExpanded(descriptions[k], package::kTemplateDepth, &text, &error)) {
            // Templates read so far stay; a damaged library is not guessed at further.
            // The user reads which template; the zlib detail goes to the terminal.
            report->problems << QStringLiteral("模板包已损坏，从第 %1 个模板起未载入：%2")
                                    .arg(k + 1)
                                    .arg(QFileInfo(descriptions[k]).fileName());
            qWarning().noquote() << descriptions[k] << error;
            break;
        }
        const IniFile desc = IniFile::parse(decodeText(text));
        // A description whose marker entry is not the library's marker word is listed as foreign
        // and skipped.
        if (desc.value(kMarkerSection, kMarkerKey) != kMarkerWord) {
            foreign << QFileInfo(descriptions[k]).fileName();
            continue;
        }
        const TemplateDescription d = TemplateDescription::fromIni(desc);
        const QString problem = descriptionProblem(d);
        if (!problem.isEmpty()) {
            unfit << QStringLiteral("%1：%2").arg(QFileInfo(descriptions[k]).fileName(), problem);
            continue;
        }
        // A description with no movie at index k gets an empty path, which cannot be opened, so it
        // is listed with the damaged movies.
        const QString movie = k < movies.size() ? movies[k] : QString();
        QString movieError;
        if (!movieExpands(movie, &movieError)) {
            // Matching must never place a photo on a template that cannot be
            // played: the album would fail at production instead of here.
            damagedMovies << QFileInfo(movie).fileName();
            qWarning().noquote() << movie << movieError;
            continue;
        }
        // Slot and frame counts are normalized; for example, " 3 " becomes "3" and text that is
        // not a number becomes "0".
        table.addRow({d.type, d.category, QString::number(d.slotCount.trimmed().toInt()), d.widths, d.heights, d.orientations, d.pictureNames,
                      movie, QString(), QString::number(k), QString::number(d.frameCount.trimmed().toInt())});
    }
    if (!foreign.isEmpty())
        report->problems << QStringLiteral("以下模板说明不属于本软件，已跳过：%1").arg(foreign.join(QStringLiteral("，")));
    if (!unfit.isEmpty())
        report->problems << QStringLiteral("以下模板说明的数值不合理，已跳过：%1").arg(unfit.join(QStringLiteral("；")));
    if (!damagedMovies.isEmpty())
        report->problems << QStringLiteral("以下模板文件已损坏，已跳过：%1").arg(damagedMovies.join(QStringLiteral("，")));
}

void classify(Board& main) {
    Table& templates = main.table(kTemplateTable);
    Table& landscape = main.table(kLandscapeTable);
    Table& portrait = main.table(kPortraitTable);
    Table& advanced = main.table(kAdvancedTable);
    landscape.clear();
    portrait.clear();
    advanced.clear();
    for (int r = 0; r < templates.count(); ++r) {
        // Rows without orientation items keep whatever class cell they already had.
        const QStringList items = slotItems(templates.cell(r, kColOrientations));
        if (!items.isEmpty()) templates.setCell(r, kColClass, orientationClass(items));
    }
    for (int r = 0; r < templates.count(); ++r) {
        QStringList row;
        // Orientation-table rows are the template columns up to kColNumber, then two "0" slot
        // counts that countSlots fills in, then the frame count.
        for (int c = 0; c <= kColNumber; ++c) row << templates.cell(r, c);
        row << QStringLiteral("0") << QStringLiteral("0") << templates.cell(r, kTemplateTableFrameColumn);
        const QString cls = templates.cell(r, kColClass);
        if (cls == QLatin1String("heng")) landscape.addRow(row);
        else if (cls == QLatin1String("shu")) portrait.addRow(row);
        else if (cls == QLatin1String("shuheng")) {
            landscape.addRow(row);
            portrait.addRow(row);
        } else if (cls == QLatin1String("gaojimoban")) advanced.addRow(row);
    }
}

void countSlots(Board& main) {
    // Which items count as landscape and portrait slots in each table.
    struct Rule {
        QString table;
        bool eitherIsLandscape;
    };
    // Either-orientation slots count as landscape in the landscape and advanced tables and as
    // portrait in the portrait table; for example, "|heng|shuheng|shu|" in the advanced table
    // gives 2 landscape slots and 1 portrait slot.
    const Rule rules[] = {{kLandscapeTable, true}, {kPortraitTable, false}, {kAdvancedTable, true}};
    for (const Rule& rule : rules) {
        Table& t = main.table(rule.table);
        for (int r = 0; r < t.count(); ++r) {
            const QStringList items = slotItems(t.cell(r, kColOrientations));
            if (items.isEmpty()) continue;
            const auto heng = items.count(QStringLiteral("heng"));
            const auto shu = items.count(QStringLiteral("shu"));
            const auto either = items.count(QStringLiteral("shuheng"));
            t.setCell(r, kColLandscapeSlots, QString::number(heng + (rule.eitherIsLandscape ? either : 0)));
            t.setCell(r, kColPortraitSlots, QString::number(shu + (rule.eitherIsLandscape ? 0 : either)));
        }
    }
}

// Each step reads what the one before wrote. A failed scan has already reported its problem and
// cleared the lists, so readDescriptions then finds nothing to read.
Report load(Board& main, const WorkPaths& paths, const std::function<void()>& pump) {
    Report report;
    scan(main, paths, &report, pump);
    readDescriptions(main, &report);
    readUserTemplates(main, &report);
    classify(main);
    countSlots(main);
    return report;
}

QString reportMessage(const Report& report) { return report.problems.join(QLatin1Char('\n')); }

QStringList templateTableCaptions() {
    return {QStringLiteral("模板类型"), QStringLiteral("模板分类"), QStringLiteral("相片数量"),
            QStringLiteral("相片宽度"), QStringLiteral("相片高度"), QStringLiteral("竖照横照"),
            QStringLiteral("相片JPG名称"), QStringLiteral("位置"), QStringLiteral("分类标注"),
            QStringLiteral("序号"), QStringLiteral("模板swf总帧数")};
}

QStringList orientationTableCaptions() {
    // Orientation tables use the first ten template captions followed by three of their own.
    QStringList c = templateTableCaptions().mid(0, 10);
    c << QStringLiteral("横照几张") << QStringLiteral("竖照几张") << QStringLiteral("模板swf总帧数");
    return c;
}

}  // namespace kvm::library
