#pragma once

namespace kvm {

class Board;

// Copies the fields, tables and line lists of `from` onto `to` (without
// change handlers), so work on another thread can read and change an
// album of its own while the window's board goes on changing.
void copyBoardContents(const Board& from, Board& to);

}  // namespace kvm
