#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace kvm::audio {

// A colour as the colour boxes know it: the name stored in the tables
// ("clWhite"), its colour number, red in the low byte, so "16711680" is
// blue, and the name the user sees ("白色").
struct NamedColour {
    QString name;
    long long number;
    QString shown;
};

// The named colours the colour boxes offer, in the boxes' order.
const std::vector<NamedColour>& namedColours();
// Index in namedColours(), or -1 for a name the boxes do not list.
int namedColourIndex(const QString& name);
// The name a list shows for a stored colour name; a name the boxes do not
// list is shown as it is.
QString shownColourName(const QString& name);

QColor colourFromNumber(long long number);
long long colourNumber(const QColor& colour);

}  // namespace kvm::audio
