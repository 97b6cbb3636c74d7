#pragma once

#include <QImage>

namespace kvm::skin {

enum class SkinState { Normal, Hover, Pressed };

// The 899 × 675 skin pictures the window frames are cut from, drawn on
// demand so both programs carry them without picture files. The three
// states differ only inside the title buttons; everything that is
// stretched when cut is the same in every column.
constexpr int kSkinWidth = 899;
constexpr int kSkinHeight = 675;

// Main window: title bar 2 … 62 with the start-layout, restore, full-screen
// and close buttons at its right end, bottom strip in the last 40 rows.
QImage mainSkin(SkinState state);
// Dialogs: 37-row title strip with the close button in its last 42 columns,
// 5-row bottom strip.
QImage dialogSkin(SkinState state);

}  // namespace kvm::skin
