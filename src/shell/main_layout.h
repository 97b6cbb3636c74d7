#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace kvm {

// Geometry of the main window as pure functions of numbers, so every rule can be checked with a table of cases.

enum class LayoutMode { Start, FullScreen, Restore };

// Layout field texts of `Edit_jiemian`.
QString layoutModeKeyword(LayoutMode mode);  // "kaishibuju", "quanpingbuju", "heshibuju"

// Window rectangle of a mode on a screen of the given size.
QRect windowRectFor(LayoutMode mode, QSize screen);

// Design heights of the information column's photo, music and lyric panels;
// the layout stacks them but never resizes them.
inline constexpr int kInfoPhotoHeight = 100;
inline constexpr int kInfoMusicHeight = 140;
inline constexpr int kInfoLyricHeight = 140;

// Sizes of the pieces the layout places but does not choose.
struct MainLayoutInput {
    int width = 0;                  // window width W
    int height = 0;                 // window height H
    int commandCount = 15;          // buttons in the command column
    bool hideOtherPanel = false;    // start layout on a 1024 x 768 screen
    // Widths of the title segments as cut from the skin.
    int titleLeftWidth = 330, titleHeight = 60;
    int closeWidth = 44, fullScreenWidth = 34, restoreWidth = 34, startWidth = 45;
    // Natural widths of the area labels "相片区域", "音乐区域", "歌词区域", "网站模板".
    int areaLabelWidths[4] = {48, 48, 48, 48};
};

struct MainLayout {
    // Title bar
    QRect titleLeft, titleMiddle, closeButton, fullScreenButton, restoreButton, startButton;
    // Transparent hot spots over the title buttons
    QRect closeHot, fullScreenHot, restoreHot, startHot;
    // Command column, top to bottom
    std::vector<QRect> commands;
    // Thumbnail preview panel and its image; shown only when there is room
    bool previewVisible = false;
    QRect preview, previewImage;
    // Media area (the photo, music and lyric areas share it)
    QRect mediaArea;
    // Information column: photo, music, lyric and "其它相关" panels
    QRect infoPhoto, infoMusic, infoLyric, infoOther;
    bool infoOtherVisible = true;
    // Bottom strip: left part, stretched middle, end of the middle, part under the column
    QRect bottomLeft, bottomMiddle, bottomEnd, bottomUnderColumn;
    // Bottom buttons "相片区域", "音乐区域", "歌词区域", "网站模板" and their labels
    QRect bottomButtons[4];
    QRect areaLabels[4];
};

MainLayout layoutMainWindow(const MainLayoutInput& in);

}  // namespace kvm
