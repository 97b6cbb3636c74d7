#pragma once

#include <QString>
#include <optional>

namespace kvm {

class Board;

// Each media area (photos, music, lyrics) keeps its own selected item in a
// field of the main board, whichever of its views (tiles or list) the user
// picked it in. A command of one area reads that area's field only, so a
// photo picked in the photo area never becomes the song a music command
// acts on.

// The selection field of the area that shows `masterTable`
// (`ListView_daoruxiangpian`, `ListView_daoru_yinyue`, `ListView_daoru_LRC`);
// empty for any other table.
QString selectionField(const QString& masterTable);

// The selected row of that area: "wu", rubbish or a row outside the table
// mean nothing is selected.
std::optional<int> selectedRow(const Board& main, const QString& masterTable);

// Selects `row` in that area; a negative row clears the selection ("wu").
void setSelectedRow(Board& main, const QString& masterTable, int row);

// Defines the three fields, nothing selected.
void defineSelectionFields(Board& main);

}  // namespace kvm
