/*
 * Maps each of the three media tables to its selection field on the main board, and reads or
 * writes the selected row through that field, with "wu" meaning none. selectedRow accepts only a
 * decimal inside the table's current row range, so an index left over after rows are deleted reads
 * as no selection.
 */
#include "core/area_selection.h"

#include "core/board.h"

namespace kvm {

namespace {

const QString kNone = QStringLiteral("wu");

}  // namespace

QString selectionField(const QString& masterTable) {
    // The photo area's field keeps the name the rest of the album knows.
    if (masterTable == QLatin1String("ListView_daoruxiangpian")) return QStringLiteral("Edit_xiangpian_down_id");
    if (masterTable == QLatin1String("ListView_daoru_yinyue")) return QStringLiteral("Edit_xiangpian_down_id_yinyue");
    if (masterTable == QLatin1String("ListView_daoru_LRC")) return QStringLiteral("Edit_xiangpian_down_id_geci");
    return QString();
}

std::optional<int> selectedRow(const Board& main, const QString& masterTable) {
    const QString field = selectionField(masterTable);
    if (field.isEmpty()) return std::nullopt;
    long long row = -1;
    // "wu" or other text fails here; a number outside the table fails below, e.g. "5" with 3 rows
    // gives nullopt.
    if (!parseDecimal(main.text(field), &row)) return std::nullopt;
    const Table* table = main.findTable(masterTable);
    if (!table || row < 0 || row >= table->count()) return std::nullopt;
    return static_cast<int>(row);
}

void setSelectedRow(Board& main, const QString& masterTable, int row) {
    const QString field = selectionField(masterTable);
    if (field.isEmpty()) return;
    main.setText(field, row < 0 ? kNone : QString::number(row));
}

void defineSelectionFields(Board& main) {
    for (const char* table : {"ListView_daoruxiangpian", "ListView_daoru_yinyue", "ListView_daoru_LRC"})
        main.define(selectionField(QString::fromLatin1(table)), kNone);
}

}  // namespace kvm
