/*
 * Lists the named colours with numbers that hold red in the low byte, then green, then blue, and
 * converts between such numbers and QColor.
 */
#include "drawing/named_colours.h"

namespace kvm::audio {

const std::vector<NamedColour>& namedColours() {
    // Built once on the first call; clRed is 0x0000FF because red is the low byte, and clNavy
    // 0x800000 is dark blue.
    static const std::vector<NamedColour> colours = {
        {QStringLiteral("clBlack"), 0x000000},     {QStringLiteral("clMaroon"), 0x000080},
        {QStringLiteral("clGreen"), 0x008000},     {QStringLiteral("clOlive"), 0x008080},
        {QStringLiteral("clNavy"), 0x800000},      {QStringLiteral("clPurple"), 0x800080},
        {QStringLiteral("clTeal"), 0x808000},      {QStringLiteral("clGray"), 0x808080},
        {QStringLiteral("clSilver"), 0xC0C0C0},    {QStringLiteral("clRed"), 0x0000FF},
        {QStringLiteral("clLime"), 0x00FF00},      {QStringLiteral("clYellow"), 0x00FFFF},
        {QStringLiteral("clBlue"), 0xFF0000},      {QStringLiteral("clFuchsia"), 0xFF00FF},
        {QStringLiteral("clAqua"), 0xFFFF00},      {QStringLiteral("clWhite"), 0xFFFFFF},
        {QStringLiteral("clMoneyGreen"), 0xC0DCC0}, {QStringLiteral("clSkyBlue"), 0xF0CAA6},
        {QStringLiteral("clCream"), 0xF0FBFF},     {QStringLiteral("clMedGray"), 0xA4A0A0},
    };
    return colours;
}

int namedColourIndex(const QString& name) {
    const auto& colours = namedColours();
    // A linear, exact and case-sensitive comparison in which the first match wins.
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].name == name) return int(i);
    return -1;
}

QColor colourFromNumber(long long number) {
    // Only the low 24 bits count; anything above them is masked away.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

long long colourNumber(const QColor& colour) {
    // Blue is widened to long long before its shift; the colour's alpha is not stored.
    return colour.red() | (colour.green() << 8) | (static_cast<long long>(colour.blue()) << 16);
}

}  // namespace kvm::audio
