/*
 * Copies a board's fields through setText, so the target's own handlers still run on changed text,
 * then rebuilds each table and assigns each line list.
 */
#include "core/board_copy.h"

#include "core/board.h"

namespace kvm {

void copyBoardContents(const Board& from, Board& to) {
    for (const QString& field : from.fieldNames()) to.setText(field, from.text(field));
    for (const QString& name : from.tableNames()) {
        const Table* source = from.findTable(name);
        Table& target = to.table(name);
        // Cleared before the null check, so a listed name without a source table ends up empty in
        // the target.
        target.clear();
        if (!source) continue;
        target.captions = source->captions;
        for (int r = 0; r < source->count(); ++r) target.addRow(source->row(r));
    }
    for (const QString& name : from.lineListNames()) to.lines(name) = const_cast<Board&>(from).lines(name);
}

}  // namespace kvm
