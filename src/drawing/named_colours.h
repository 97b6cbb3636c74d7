#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace kvm::audio {

// A colour as the colour boxes list it: its name ("clWhite") and its colour
// number, red in the low byte, so "16711680" is blue.
struct NamedColour {
    QString name;
    long long number;
};

// The named colours the colour boxes offer, in the boxes' order.
const std::vector<NamedColour>& namedColours();
// Index in namedColours(), or -1 for a name the boxes do not list.
int namedColourIndex(const QString& name);

QColor colourFromNumber(long long number);
long long colourNumber(const QColor& colour);

}  // namespace kvm::audio
