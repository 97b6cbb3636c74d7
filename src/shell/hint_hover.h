#pragma once

#include <QString>

class QWidget;

namespace kvm {

class HintWindows;

// The main window's hover texts. Captions that appear in more than one
// area ("图标", "删除", "绑定", ...) differ by area.
enum class HintArea { Any, Photo, Music, Lyric };
// The text for a control of `area` with `caption`: the area's own table
// first, then the captions shared by the whole window. Empty when the
// control has no hint.
QString hoverHintText(HintArea area, const QString& caption);

// The painted title hot spots, in the main window's order: close, full
// screen, restore, start layout. Empty outside 0..3.
QString titleHintText(int hotSpot);

// The hint a widget of the main window gets, found from its object name,
// its caption and the area panel it sits in; empty when it gets none.
QString hoverHintFor(const QWidget* widget);

// Gives every control under `root` that has a hover text its hint: entering
// it shows the text hint, leaving or pressing it starts the fade-out. Safe to
// call again after controls were added; returns how many controls have a
// hint now.
int installHoverHints(QWidget* root, HintWindows& hints);
// The same for one control with a text of the caller's choice.
void attachHoverHint(QWidget* control, const QString& text, HintWindows& hints);

}  // namespace kvm
