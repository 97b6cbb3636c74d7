/*
 * Converts a karaoke look to and from the cells of a karaoke-table row, and turns a row into the
 * captions the karaoke window's list shows. Reading is lenient: a missing, blank or unparsable
 * cell leaves the default's value in place, while the style flags and the script are read as
 * "anything else is off". Writing puts every field back with the spellings reading checks for
 * ("T"/"F", "fanti"/"jianti").
 */
#include "lyrics/karaoke_look.h"

#include "album/karaoke_rows.h"
#include "album/named_colours.h"
#include "core/board.h"

namespace kvm::audio {

namespace {

// A column past the end of a short row reads as an empty cell, so rows with fewer columns still
// yield defaults.
QString cellAt(const QStringList& row, int column) { return column < row.size() ? row.at(column) : QString(); }

QString flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }
// Only an exact "T" counts as used; an empty or other cell shows "无".
QString used(const QString& cell) { return cell == QLatin1String("T") ? QStringLiteral("使用") : QStringLiteral("无"); }

}  // namespace

// Compares every one of the look's ten fields.
bool KaraokeLook::operator==(const KaraokeLook& o) const {
    return colourName == o.colourName && colourNumber == o.colourNumber && renderName == o.renderName &&
           renderNumber == o.renderNumber && face == o.face && size == o.size && bold == o.bold &&
           italic == o.italic && underline == o.underline && traditional == o.traditional;
}

KaraokeLook defaultKaraokeLook() { return KaraokeLook{}; }

KaraokeLook karaokeLookOfRow(const QStringList& row) {
    KaraokeLook look;
    const auto text = [&](int column, QString* into) {
        const QString cell = cellAt(row, column).trimmed();
        if (!cell.isEmpty()) *into = cell;
    };
    // Accepts only 0 to 0xFFFFFF, the 24-bit colour range: "16777215" is taken, "16777216" or "-1"
    // keeps the default number.
    const auto number = [&](int column, long long* into) {
        long long value = 0;
        if (parseDecimal(cellAt(row, column), &value) && value >= 0 && value <= 0xFFFFFF) *into = value;
    };
    text(kKscColourName, &look.colourName);
    text(kKscRenderColourName, &look.renderName);
    text(kKscFont, &look.face);
    number(kKscColour, &look.colourNumber);
    number(kKscRenderColour, &look.renderNumber);
    long long size = 0;
    // A size must lie in 1 to 1000; "0" or "abc" keeps the default 25.
    if (parseDecimal(cellAt(row, kKscSize), &size) && size > 0 && size <= 1000) look.size = int(size);
    // Unlike colours and size, these flags become false for any cell other than exact "T", and the
    // script is simplified unless the cell is exactly "fanti".
    look.bold = cellAt(row, kKscBold) == QLatin1String("T");
    look.italic = cellAt(row, kKscItalic) == QLatin1String("T");
    look.underline = cellAt(row, kKscUnderline) == QLatin1String("T");
    look.traditional = cellAt(row, kKscScript) == QLatin1String("fanti");
    return look;
}

// Every field is written, numbers in decimal, so a row written here carries all the columns
// karaokeLookOfRow reads.
void storeKaraokeLook(Table& karaoke, int row, const KaraokeLook& look) {
    karaoke.setCell(row, kKscColourName, look.colourName);
    karaoke.setCell(row, kKscColour, QString::number(look.colourNumber));
    karaoke.setCell(row, kKscRenderColourName, look.renderName);
    karaoke.setCell(row, kKscRenderColour, QString::number(look.renderNumber));
    karaoke.setCell(row, kKscFont, look.face);
    karaoke.setCell(row, kKscSize, QString::number(look.size));
    karaoke.setCell(row, kKscBold, flag(look.bold));
    karaoke.setCell(row, kKscItalic, flag(look.italic));
    karaoke.setCell(row, kKscUnderline, flag(look.underline));
    karaoke.setCell(row, kKscScript, look.traditional ? QStringLiteral("fanti") : QStringLiteral("jianti"));
}

// Column 0 holds the row's number; the colour cells are shown by their listed names rather than
// stored names.
QStringList karaokeListRow(const QStringList& r) {
    return {cellAt(r, 0),
            cellAt(r, kKscName),
            shownColourName(cellAt(r, kKscColourName)),
            shownColourName(cellAt(r, kKscRenderColourName)),
            cellAt(r, kKscFont),
            cellAt(r, kKscSize),
            used(cellAt(r, kKscBold)),
            used(cellAt(r, kKscItalic)),
            used(cellAt(r, kKscUnderline)),
            cellAt(r, kKscPath),
            cellAt(r, kKscScript) == QLatin1String("fanti") ? QStringLiteral("繁体") : QStringLiteral("简体")};
}

QStringList karaokeListCaptions() {
    return {QStringLiteral("序号"),   QStringLiteral("歌词名称"), QStringLiteral("歌词颜色"),
            QStringLiteral("渲染颜色"), QStringLiteral("歌词字体"), QStringLiteral("歌词大小"),
            QStringLiteral("粗体"),   QStringLiteral("斜体"),     QStringLiteral("下划线"),
            QStringLiteral("歌词位置"), QStringLiteral("简体或繁体")};
}

}  // namespace kvm::audio
