#include "shell/main_layout.h"

#include <algorithm>

namespace kvm {

// Throughout this file a rectangle's "right edge" is left + width and its
// "bottom edge" is top + height: the first pixel outside it. QRect::right()
// and QRect::bottom() are one less and are deliberately not used, so that
// "directly right of" means sharing that edge and "a gap of n" means n pixels.

namespace {

int rightEdge(const QRect& r) { return r.x() + r.width(); }
int bottomEdge(const QRect& r) { return r.y() + r.height(); }

// A segment squeezed out by a window narrower than the fixed pieces keeps
// its position but collapses instead of getting a negative size.
QRect span(int left, int top, int width, int height) {
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

QRect centred(QSize screen, int width, int height) {
    return QRect((screen.width() - width) / 2, (screen.height() - height) / 2, width, height);
}

// Skin and column measures the layout is drawn around.
constexpr int kBottomStripHeight = 40;
constexpr int kBottomLeftWidth = 710;
constexpr int kBottomEndWidth = 30;
constexpr int kHotWidth = 32;
constexpr int kCloseHotInset = 45;
constexpr int kCommandLeft = 3;
constexpr int kCommandTop = 64;
constexpr int kCommandWidth = 170;
constexpr int kCommandHeight = 25;
constexpr int kCommandGap = 1;
constexpr int kPreviewMinSpace = 51;
constexpr int kPreviewCaptionHeight = 23;
constexpr int kPreviewImageHeight = 120;
constexpr int kMediaTop = 60;
constexpr int kInfoWidth = 185;
constexpr int kInfoGap = 2;
constexpr int kInfoOtherHeight = 150;
constexpr int kBottomButtonHeight = 27;
constexpr int kBottomButtonGap = 5;
constexpr int kAreaLabelHeight = 12;

}  // namespace

QString layoutModeKeyword(LayoutMode mode) {
    switch (mode) {
    case LayoutMode::Start: return QStringLiteral("kaishibuju");
    case LayoutMode::FullScreen: return QStringLiteral("quanpingbuju");
    case LayoutMode::Restore: return QStringLiteral("heshibuju");
    }
    return QString();
}

QRect windowRectFor(LayoutMode mode, QSize screen) {
    const int sw = screen.width();
    const int sh = screen.height();
    switch (mode) {
    case LayoutMode::FullScreen:
        return QRect(0, 0, sw, sh);
    case LayoutMode::Restore:
        return centred(screen, sw - 100, sh - 100);
    case LayoutMode::Start:
        break;
    }
    // The start size follows the screen width only, except on the screens the
    // window was designed for and on anything larger than full HD.
    if (sw == 1024 && sh == 768) return centred(screen, sw - sw / 10 + 80, sw / 2 + 49);
    if (sw == 1920 && sh == 1080) return centred(screen, sw - sw / 3, sh - sh / 3);
    if (sw > 1920 || sh > 1080) return centred(screen, 1280, 720);
    return centred(screen, sw - sw / 5 - 50, sw / 2 - 57);
}

MainLayout layoutMainWindow(const MainLayoutInput& in) {
    const int w = in.width;
    const int h = in.height;
    MainLayout out;

    // Title bar: the buttons hang from the right edge, the middle stretches.
    const int th = in.titleHeight;
    out.titleLeft = QRect(0, 0, in.titleLeftWidth, th);
    out.closeButton = QRect(w - in.closeWidth, 0, in.closeWidth, th);
    out.fullScreenButton = QRect(out.closeButton.x() - in.fullScreenWidth, 0, in.fullScreenWidth, th);
    out.restoreButton = QRect(out.fullScreenButton.x() - in.restoreWidth, 0, in.restoreWidth, th);
    out.startButton = QRect(out.restoreButton.x() - in.startWidth, 0, in.startWidth, th);
    out.titleMiddle = span(rightEdge(out.titleLeft), 0, out.startButton.x() - rightEdge(out.titleLeft), th);

    // Hot spots are narrower than the pictures and start 1 px left of the close picture.
    out.closeHot = QRect(w - kCloseHotInset, 0, kHotWidth, th);
    out.fullScreenHot = out.closeHot.translated(-kHotWidth, 0);
    out.restoreHot = out.fullScreenHot.translated(-kHotWidth, 0);
    out.startHot = out.restoreHot.translated(-kHotWidth, 0);

    // Command column.
    const int count = std::max(0, in.commandCount);
    out.commands.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.commands.emplace_back(kCommandLeft, kCommandTop + i * (kCommandHeight + kCommandGap), kCommandWidth,
                                  kCommandHeight);

    // Media area, between the command column and the information column.
    const int mediaLeft = kCommandLeft + kCommandWidth + 2;
    out.mediaArea = span(mediaLeft, kMediaTop, w - mediaLeft - kInfoWidth - 4, h - 100);
    const int mediaBottom = bottomEdge(out.mediaArea);

    // Bottom strip; its last part reaches from the column's left edge to the window edge.
    const int stripTop = h - kBottomStripHeight;
    const int columnLeft = rightEdge(out.mediaArea) + 2;
    out.bottomLeft = QRect(0, stripTop, kBottomLeftWidth, kBottomStripHeight);
    out.bottomEnd = QRect(columnLeft - kBottomEndWidth, stripTop, kBottomEndWidth, kBottomStripHeight);
    out.bottomMiddle = span(kBottomLeftWidth, stripTop, out.bottomEnd.x() - kBottomLeftWidth, kBottomStripHeight);
    out.bottomUnderColumn = QRect(columnLeft, stripTop, kInfoWidth + 2, kBottomStripHeight);

    // Preview panel under the command column, only when a useful piece of it fits.
    // Without commands the free space is measured from the column's top.
    const int lastBottom = out.commands.empty() ? kCommandTop : bottomEdge(out.commands.back());
    if (stripTop - lastBottom >= kPreviewMinSpace) {
        out.previewVisible = true;
        out.preview = span(kCommandLeft, lastBottom + 9, kCommandWidth, mediaBottom - lastBottom - 10);
        // The picture sits below the caption and must end inside the panel:
        // whatever reached past it would be cut off, not shown.
        const int imageHeight = std::min(kPreviewImageHeight, out.preview.height() - kPreviewCaptionHeight);
        out.previewImage = span(0, kPreviewCaptionHeight, out.preview.width(), imageHeight);
    }

    // Information column.
    out.infoPhoto = QRect(columnLeft, out.mediaArea.y(), kInfoWidth, kInfoPhotoHeight);
    out.infoMusic = QRect(columnLeft, bottomEdge(out.infoPhoto) + kInfoGap, kInfoWidth, kInfoMusicHeight);
    out.infoLyric = QRect(columnLeft, bottomEdge(out.infoMusic) + kInfoGap, kInfoWidth, kInfoLyricHeight);
    const int otherTop = bottomEdge(out.infoLyric) + kInfoGap;
    out.infoOther = QRect(columnLeft, otherTop, kInfoWidth, kInfoOtherHeight);
    out.infoOtherVisible = !in.hideOtherPanel;
    if (bottomEdge(out.infoOther) < mediaBottom) {
        out.infoOther.setHeight(std::min(mediaBottom - 2 - otherTop, kInfoOtherHeight));
    } else if (bottomEdge(out.infoOther) > mediaBottom) {
        // Shortened to end 1 px above the media area. When the lyric panel
        // already reaches that far nothing of the panel is left to show; the
        // small-screen start layout keeps it hidden whatever the room.
        const int height = mediaBottom - 1 - otherTop;
        out.infoOther.setHeight(std::max(0, height));
        out.infoOtherVisible = !in.hideOtherPanel && height > 0;
    }

    // Bottom buttons and the area labels over them.
    const int buttonWidth = out.mediaArea.width() / 8;
    int buttonLeft = out.mediaArea.x();
    for (QRect& button : out.bottomButtons) {
        button = QRect(buttonLeft, h - 33, buttonWidth, kBottomButtonHeight);
        buttonLeft += buttonWidth + kBottomButtonGap;
    }
    const int labelGaps[4] = {0, 6, 7, 7};
    int labelLeft = out.mediaArea.x() + 22;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) labelLeft = rightEdge(out.areaLabels[i - 1]) + labelGaps[i];
        out.areaLabels[i] = QRect(labelLeft, h - 27, std::max(0, in.areaLabelWidths[i]), kAreaLabelHeight);
    }

    return out;
}

}  // namespace kvm
