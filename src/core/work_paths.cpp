/*
 * Joins the program folder, kept ending in a slash, with a relative path and, when asked, an
 * extension taken from the main board's field or from fixed defaults when there is no board.
 */
#include "core/work_paths.h"

#include "core/board.h"

namespace kvm {

WorkPaths::WorkPaths(QString programFolder, const Board* mainBoard)
    : folder_(std::move(programFolder)), board_(mainBoard) {
    // Without the slash, path() would run the folder name and the relative name into one segment.
    if (!folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
}

QString WorkPaths::path(const QString& relative) const { return folder_ + relative; }

QString WorkPaths::path(const QString& relative, int extensionField) const {
    return folder_ + relative + extension(extensionField);
}

QString WorkPaths::extension(int field) const {
    if (board_) return board_->text(extensionFieldName(field));
    return defaultExtension(field);
}

QString WorkPaths::extensionFieldName(int field) {
    return QStringLiteral("Edit_kuozhanming_%1").arg(field);
}

// Fields 5 and 6 default to .jpg and .png; any other number, out of range ones included, gives
// .rar.
QString WorkPaths::defaultExtension(int field) {
    switch (field) {
        case 5: return QStringLiteral(".jpg");
        case 6: return QStringLiteral(".png");
        default: return QStringLiteral(".rar");
    }
}

}  // namespace kvm
