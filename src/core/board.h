#pragma once

#include <QHash>
#include <climits>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kvm {

// Raised when a number field holds text that is not a decimal integer. The
// program itself never writes such text, so this always points at a bug.
class NotANumber : public std::runtime_error {
public:
    NotANumber(const QString& field, const QString& text);
    QString field;
    QString text;
};

// Ordered rows of text cells. Column 0 is the row caption, columns 1.. the
// sub-items; a missing cell reads as empty text and writing one past the end
// of a row extends it.
class Table {
public:
    int count() const { return static_cast<int>(rows_.size()); }
    void clear();
    int addRow(const QStringList& cells);
    void insertRow(int index, const QStringList& cells);
    void deleteRow(int index);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    const QStringList& row(int index) const { return rows_.at(static_cast<size_t>(index)); }

    // Column captions as a developer sees them; purely descriptive.
    QStringList captions;

    // Called after every change, so a view can refresh itself.
    std::function<void()> onChanged;

private:
    friend class Board;
    void changed();
    std::vector<QStringList> rows_;
    unsigned long long* revision_ = nullptr;
};

// The named text fields, tables and line lists of one window. Fields start at
// their design text; a write that changes the text runs the field's change
// handler, a write of the same text does nothing.
class Board {
public:
    explicit Board(QString windowName);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    const QString& windowName() const { return windowName_; }

    void define(const QString& field, const QString& designText);
    QString text(const QString& field) const;
    void setText(const QString& field, const QString& text);
    bool is(const QString& field, const QString& keyword) const { return text(field) == keyword; }

    // Handlers run inside the write that changed the text.
    void onChange(const QString& field, std::function<void(const QString&)> handler);

    // Decimal integer value of a field; throws NotANumber otherwise.
    int number(const QString& field) const;
    void setNumber(const QString& field, long long value);

    Table& table(const QString& name);
    const Table* findTable(const QString& name) const;
    QStringList& lines(const QString& name);

    // What the board holds, for saving it whole.
    QStringList fieldNames() const;
    QStringList tableNames() const;
    QStringList lineListNames() const;

    // Counts every change of a table's rows (not of fields, which also hold
    // the window's own state such as the hovered tile, nor of line lists),
    // so a window can tell whether the album changed since it was saved
    // without being told by each command.
    unsigned long long tablesRevision() const { return revision_; }

private:
    QString windowName_;
    QHash<QString, QString> fields_;
    QHash<QString, std::function<void(const QString&)>> handlers_;
    std::map<QString, std::unique_ptr<Table>> tables_;
    std::map<QString, QStringList> lines_;
    unsigned long long revision_ = 0;
};

// Parses a decimal integer the way number fields are read: optional sign,
// digits, surrounding blanks allowed; anything else is not a number.
bool parseDecimal(const QString& text, long long* value);

}  // namespace kvm
