/*
 * Checks an album read from a file against the ranges the program itself writes, and supplies two
 * values the file is not relied on for: the library movie of a template and the slot picture
 * folder. absurdValues walks every board, checking its counters and import switch, then hands each
 * photo row to photoRowProblem with the number of folders the counter allows. The first problem
 * found is returned as text and nothing after it is looked at.
 */
#include "albumfile/album_values.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/work_paths.h"
#include "photos/crop_frame.h"
#include "templates/description_check.h"
#include "templates/matching.h"
#include "templates/template_library.h"

namespace kvm::albumfile {

using namespace kvm::photos;

namespace {

// A whole number written as the program writes one: no blanks, no sign, no
// leading zeros. Folder numbers become parts of paths and are compared as
// text, so " 1" or "01" must not pass for 1.
bool plainNumberIn(const QString& text, long long low, long long high, long long* value = nullptr) {
    long long v = 0;
    // The round trip through QString::number rejects any text parseDecimal accepts that does not
    // read back identically, such as "01" against "1".
    if (!parseDecimal(text, &v) || text != QString::number(v) || v < low || v > high) return false;
    if (value) *value = v;
    return true;
}

// Empty cells are allowed where the program leaves a cell empty.
bool emptyOrIn(const QString& text, long long low, long long high) { return text.isEmpty() || plainNumberIn(text, low, high); }

// Slot sizes are copied from the template descriptions as written there,
// blanks included.
bool emptyOrAbout(const QString& text, long long low, long long high) {
    long long v = 0;
    // Unlike plainNumberIn there is no round trip here: any text that parses to a value inside the
    // range passes, however it is written.
    return text.isEmpty() || (parseDecimal(text, &v) && v >= low && v <= high);
}

QString fieldOf(const BoardState& state, const QString& name) {
    const auto it = state.fields.find(name);
    return it == state.fields.end() ? QString() : it->second;
}

QString photoRowProblem(const QStringList& row, long long folders) {
    // Cells past the end of a short row read as empty, so such a row fails on the first required
    // cell instead of indexing out of range.
    auto cell = [&](int c) { return c < row.size() ? row[c] : QString(); };
    if (row.size() > 64) return QStringLiteral("的数据列过多");
    if (!plainNumberIn(cell(kWidth), 1, 65535) || !plainNumberIn(cell(kHeight), 1, 65535))
        return QStringLiteral("的大小“%1 × %2”不合理").arg(cell(kWidth).left(20), cell(kHeight).left(20));
    // With an empty counter folders is 0, making the range 1 to 0, so every row fails here; a
    // counter of "3" allows folders 1, 2 and 3.
    if (!plainNumberIn(cell(kFolder), 1, folders)) return QStringLiteral("的模板编号“%1”不合理").arg(cell(kFolder).left(20));
    // Matching names slot pictures "picture_1" ... "picture_<slots>"; nothing
    // else may become the name of a file written.
    static const QRegularExpression slotName(QStringLiteral("^picture_([1-9][0-9]?)$"));
    const QRegularExpressionMatch slot = slotName.match(cell(kSlotPicture));
    // The pattern allows one or two digits without a leading zero, so "picture_0" and "picture_01"
    // never match; the number is then held to kMaxTemplateSlots.
    if (!slot.hasMatch() || slot.captured(1).toInt() > kMaxTemplateSlots)
        return QStringLiteral("的相框名称“%1”不合理").arg(cell(kSlotPicture).left(40));
    if (!plainNumberIn(cell(kTemplatePhotoCount), 1, kMaxTemplateSlots)) return QStringLiteral("的模板相片数不合理");
    if (!emptyOrAbout(cell(kSlotWidth), 0, kMaxSlotWidth) || !emptyOrAbout(cell(kSlotHeight), 0, kMaxSlotHeight))
        return QStringLiteral("的相框大小“%1 × %2”不合理").arg(cell(kSlotWidth).left(20), cell(kSlotHeight).left(20));
    if (!plainNumberIn(cell(kFrameCount), 1, kMaxTemplateFrames))
        return QStringLiteral("的模板帧数“%1”不在 1 到 %2 之间").arg(cell(kFrameCount).left(20)).arg(kMaxTemplateFrames);
    if (!cell(kChosenCrop).isEmpty()) {
        const auto frame = parseFrameText(cell(kChosenCrop));
        // Width and height already passed plainNumberIn, so toInt gives the checked values; the
        // crop must be non-empty and lie wholly inside the photo's rectangle.
        const QRect photo(0, 0, cell(kWidth).toInt(), cell(kHeight).toInt());
        if (!frame || frame->isEmpty() || !photo.contains(*frame))
            return QStringLiteral("的剪裁区域“%1”不在相片之内").arg(cell(kChosenCrop).left(40));
    }
    return {};
}

}  // namespace

QString absurdValues(const AlbumData& data) {
    for (const auto& [board, state] : data.boards) {
        const QString counter = fieldOf(state, matching::kCounter);
        // Checked first because it bounds the folder numbers the photo rows below may name.
        if (!emptyOrIn(counter, 0, kMaxTemplateFolders))
            return QStringLiteral("模板计数“%1”不是有效的数目").arg(counter.left(40));
        const QString scratch = fieldOf(state, matching::kScratchCounter);
        if (!emptyOrIn(scratch, 0, 1000000000))
            return QStringLiteral("模板计数“%1”不是有效的数目").arg(scratch.left(40));
        const QString first = fieldOf(state, matching::kFirstImport);
        if (!first.isEmpty() && first != QLatin1String("kai") && first != QLatin1String("guan"))
            return QStringLiteral("导入开关“%1”不合理").arg(first.left(40));
        const auto photos = state.tables.find(kPhotoTable);
        if (photos == state.tables.end()) continue;
        // Every photo's template folder is one the counter has reached.
        const long long folders = counter.isEmpty() ? 0 : counter.toLongLong();
        for (size_t r = 0; r < photos->second.size(); ++r) {
            const QString problem = photoRowProblem(photos->second[r], folders);
            // Rows are counted from 1 in the message, and the row's problem text is appended to
            // that prefix.
            if (!problem.isEmpty()) return QStringLiteral("第 %1 张相片").arg(r + 1) + problem;
        }
    }
    return {};
}

QString libraryMovie(const Table& templates, const QString& movie) {
    const QString name = QFileInfo(movie).fileName();
    QString byName;
    // An exact path match returns at once; otherwise the first row with the same file name is
    // kept, so of two library movies sharing a name the earlier row wins. Rows without a movie
    // path are skipped, and an empty file name never matches by name.
    for (int r = 0; r < templates.count(); ++r) {
        const QString own = templates.cell(r, library::kColMoviePath);
        if (own.isEmpty()) continue;
        if (own == movie) return own;
        if (byName.isEmpty() && !name.isEmpty() && QFileInfo(own).fileName() == name) byName = own;
    }
    return byName;
}

// Built from WorkPaths alone, never from anything in the album.
QString slotFolderPrefix(const WorkPaths& paths) { return paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_")); }

}  // namespace kvm::albumfile
