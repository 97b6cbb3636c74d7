#pragma once

namespace kvm {

class Board;

// Gives the main window's fields their design texts: the working-file
// extensions, the album-setting defaults and the layout mode.
void defineMainBoard(Board& main);

// Design texts of the add-photos window's fields.
void defineAddPhotosBoard(Board& window);

}  // namespace kvm
