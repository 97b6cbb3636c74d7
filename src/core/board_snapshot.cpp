/*
 * Records copies of named tables' rows and fields' texts at construction and writes them back on
 * restore, which may run any number of times.
 */
#include "core/board_snapshot.h"

#include "core/board.h"

namespace kvm {

BoardSnapshot::BoardSnapshot(Board& board, const QStringList& tables, const QStringList& fields) : board_(board) {
    for (const QString& name : tables) {
        const Table& t = board.table(name);
        std::vector<QStringList> rows;
        rows.reserve(static_cast<size_t>(t.count()));
        for (int r = 0; r < t.count(); ++r) rows.push_back(t.row(r));
        tables_.emplace_back(name, std::move(rows));
    }
    for (const QString& field : fields) fields_.emplace_back(field, board.text(field));
}

void BoardSnapshot::restore() {
    for (const auto& [name, rows] : tables_) {
        Table& t = board_.table(name);
        // Each clear and addRow counts as a table change, so restoring raises tablesRevision
        // rather than returning it to its old value; captions are never recorded.
        t.clear();
        for (const QStringList& row : rows) t.addRow(row);
    }
    for (const auto& [field, text] : fields_) board_.setText(field, text);
}

}  // namespace kvm
