#pragma once

// How effect frame files are stored. A frame is a PNG with alpha that may
// hold only the part of the picture that is drawn, placed by the PNG's
// offset (in the pixels of the panel or frame it is shown on), and that may
// be stored smaller than it is shown: the text key below says how many
// shown pixels one stored pixel spans along each side. Soft light and small
// particles look the same magnified from a half or a quarter of the pixels,
// and fewer pixels are what keep the frames small on disk and quick to decode.
namespace kvm::effects::picture {

inline constexpr char kFrameScaleKey[] = "Scale";
inline constexpr int kMaxFrameScale = 8;

}  // namespace kvm::effects::picture
