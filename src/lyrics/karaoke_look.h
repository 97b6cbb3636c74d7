#pragma once

#include <QString>
#include <QStringList>

namespace kvm {
class Table;
}

namespace kvm::audio {

// How a karaoke row shows its lines: the colour before and after a unit is
// sung (names as the colour boxes list them, with their colour numbers),
// face, size on the preview panel, styles and script.
struct KaraokeLook {
    QString colourName = QStringLiteral("clWhite");
    long long colourNumber = 16777215;
    QString renderName = QStringLiteral("clBlue");
    long long renderNumber = 16711680;
    QString face = QStringLiteral("黑体");
    int size = 25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool traditional = false;

    bool operator==(const KaraokeLook& o) const;
};

// The look the "默认" buttons choose (a new row is bold, the buttons are not).
KaraokeLook defaultKaraokeLook();

// The look held by a row of the karaoke table; cells that cannot be read
// keep the default's value.
KaraokeLook karaokeLookOfRow(const QStringList& row);
// Writes the look into row `row` of the karaoke table.
void storeKaraokeLook(Table& karaoke, int row, const KaraokeLook& look);

// A row of the karaoke window's list for a karaoke-table row: number, name,
// colour names, face, size, "使用"/"无" per style, path, "简体"/"繁体".
QStringList karaokeListRow(const QStringList& tableRow);
QStringList karaokeListCaptions();

}  // namespace kvm::audio
