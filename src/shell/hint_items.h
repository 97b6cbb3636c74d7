#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace kvm {

class Board;

// The three item hints: photo `TForm31`, music `TForm32`, lyric `TForm33`.
enum class HintItem { Photo, Music, Lyric };

// Caption ("相片尺寸：") and value of each line of an item hint, in the
// window's order, from row `row` of the item's table on the main board
// (`ListView_daoruxiangpian`, `ListView_daoru_yinyue`, `ListView_daoru_LRC`).
// Empty when the table or the row does not exist.
using HintLines = std::vector<std::pair<QString, QString>>;
HintLines itemHintLines(HintItem item, const Board& main, int row);

// The item hint windows' class names and captions.
QString itemHintClassName(HintItem item);
QString itemHintCaption(HintItem item);

}  // namespace kvm
