/*
 * Keeps the fixed list of named colours, built once on first call and handed out by reference. It
 * looks names up in that list by a linear search and converts between QColor and the colour
 * number, which keeps red in the low byte.
 */
#include "album/named_colours.h"

namespace kvm::audio {

const std::vector<NamedColour>& namedColours() {
    // A function-local static is initialised once, thread-safely, and lives until the program
    // ends, so the returned reference stays valid. Its order is the boxes' order, so an index from
    // namedColourIndex is a box position.
    static const std::vector<NamedColour> colours = {
        {QStringLiteral("clBlack"), 0x000000, QStringLiteral("黑色")},
        {QStringLiteral("clMaroon"), 0x000080, QStringLiteral("褐红色")},
        {QStringLiteral("clGreen"), 0x008000, QStringLiteral("绿色")},
        {QStringLiteral("clOlive"), 0x008080, QStringLiteral("橄榄色")},
        {QStringLiteral("clNavy"), 0x800000, QStringLiteral("深蓝色")},
        {QStringLiteral("clPurple"), 0x800080, QStringLiteral("紫色")},
        {QStringLiteral("clTeal"), 0x808000, QStringLiteral("蓝绿色")},
        {QStringLiteral("clGray"), 0x808080, QStringLiteral("灰色")},
        {QStringLiteral("clSilver"), 0xC0C0C0, QStringLiteral("银色")},
        {QStringLiteral("clRed"), 0x0000FF, QStringLiteral("红色")},
        {QStringLiteral("clLime"), 0x00FF00, QStringLiteral("亮绿色")},
        {QStringLiteral("clYellow"), 0x00FFFF, QStringLiteral("黄色")},
        {QStringLiteral("clBlue"), 0xFF0000, QStringLiteral("蓝色")},
        {QStringLiteral("clFuchsia"), 0xFF00FF, QStringLiteral("洋红色")},
        {QStringLiteral("clAqua"), 0xFFFF00, QStringLiteral("青色")},
        {QStringLiteral("clWhite"), 0xFFFFFF, QStringLiteral("白色")},
        {QStringLiteral("clMoneyGreen"), 0xC0DCC0, QStringLiteral("淡绿色")},
        {QStringLiteral("clSkyBlue"), 0xF0CAA6, QStringLiteral("天蓝色")},
        {QStringLiteral("clCream"), 0xF0FBFF, QStringLiteral("米色")},
        {QStringLiteral("clMedGray"), 0xA4A0A0, QStringLiteral("中灰色")},
    };
    return colours;
}

int namedColourIndex(const QString& name) {
    const auto& colours = namedColours();
    // The first exact, case-sensitive match wins; an unlisted name falls through to -1.
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].name == name) return int(i);
    return -1;
}

QString shownColourName(const QString& name) {
    const int i = namedColourIndex(name);
    // Falling back to the stored name means an unknown colour is still shown as its raw name,
    // never as an empty cell.
    return i >= 0 ? namedColours()[size_t(i)].shown : name;
}

QColor colourFromNumber(long long number) {
    // Red comes from bits 0-7, green from 8-15 and blue from 16-23, and higher bits are ignored.
    // So 255 gives pure red, and 0x1000000 gives black.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

long long colourNumber(const QColor& colour) {
    // This is the inverse of colourFromNumber. Blue is widened to long long before its shift of
    // 16.
    return colour.red() | (colour.green() << 8) | (static_cast<long long>(colour.blue()) << 16);
}

}  // namespace kvm::audio
