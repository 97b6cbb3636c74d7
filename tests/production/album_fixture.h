#pragma once

#include <QColor>
#include <vector>

namespace kvm {
class Board;
class WorkPaths;
}  // namespace kvm

namespace kvm::test {

class ProgramFolder;

// A program folder with one shortened whole-frame template of the shipped
// catalogue (100 frames), the ending template and an opening picture.
void writeSmallAlbumContent(const ProgramFolder& pf);

// That content, the main and add-photos boards defined, the template
// library loaded and one blue 1600 x 900 photo imported: the album most
// production tests start from. `paths` must work on `main`.
void makeOnePhotoAlbum(const ProgramFolder& pf, Board& main, Board& window, const WorkPaths& paths);

// The same content with one 1600 x 900 photo per colour (the colour and
// white), imported with template draws from `seed`.
void makeColouredAlbum(const ProgramFolder& pf, Board& main, Board& window, const WorkPaths& paths,
                       const std::vector<QColor>& colours, unsigned seed);

}  // namespace kvm::test
