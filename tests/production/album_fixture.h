#pragma once

namespace kvm::test {

class ProgramFolder;

// A program folder with one shortened whole-frame template of the shipped
// catalogue (100 frames), the ending template and an opening picture.
void writeSmallAlbumContent(const ProgramFolder& pf);

}  // namespace kvm::test
