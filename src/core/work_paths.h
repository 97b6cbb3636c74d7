#pragma once

#include <QString>

namespace kvm {

class Board;

// Builds every working path: the program folder, a fixed relative path and,
// where a working file is meant, the current text of an extension field
// (`Edit_kuozhanming_1` ... `Edit_kuozhanming_6` on the main board).
class WorkPaths {
public:
    // Without a board the extension fields read as their defaults.
    explicit WorkPaths(QString programFolder, const Board* mainBoard = nullptr);

    // The program folder with a trailing "/".
    const QString& folder() const { return folder_; }
    QString path(const QString& relative) const;
    QString path(const QString& relative, int extensionField) const;
    QString extension(int field) const;

    static QString extensionFieldName(int field);
    static QString defaultExtension(int field);

private:
    QString folder_;
    const Board* board_;
};

}  // namespace kvm
