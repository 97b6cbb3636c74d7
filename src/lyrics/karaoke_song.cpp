/*
 * Turns the music and karaoke tables into per-song karaoke data. readKaraokeSongs pairs row k of
 * each table, reads that row's KSC file and builds its style with karaokeStyleOfRow. It then fits
 * the lines to the frame width and measures every unit in the font its line ends up with.
 * karaokeLayout scales the panel's model positions to a frame, and the three-argument form then
 * keeps both labels apart and inside the frame.
 */
#include "lyrics/karaoke_song.h"

#include <QFontMetrics>
#include <algorithm>

#include "core/board.h"
#include "album/named_colours.h"
#include "drawing/text_label.h"
#include "lyrics/karaoke_fit.h"

namespace kvm {

namespace {

constexpr int kMusicFrames = 5;

// Karaoke table `suiListView_ksc`: sub-items 3-5 and 6-8 and 9-12.
constexpr int kFace = 4;
constexpr int kSize = 5;
constexpr int kBold = 6;
constexpr int kItalic = 7;
constexpr int kUnderline = 8;
constexpr int kPath = 9;
constexpr int kColour = 10;
constexpr int kSungColour = 11;
constexpr int kScript = 12;

// Model positions of the display lines on the karaoke panel.
constexpr int kModelALeft = 75;
constexpr int kModelATop = kKaraokePanelHeight - kKaraokePanelHeight / 4;
constexpr int kModelBTop = kModelATop + 50;

// Short rows read as empty cells, so missing columns fall back to the callers' defaults.
QString cellAt(const QStringList& row, int column) { return column < row.size() ? row.at(column) : QString(); }

long long numberOr(const QString& text, long long fallback) {
    long long value = 0;
    return parseDecimal(text, &value) ? value : fallback;
}

}  // namespace

// Integer scaling truncates, with model top 450 - 112 = 338. On a 1920 x 1080 frame aLeft =
// 75*1920/800 = 180, aTop = 338*1080/450 = 811 and bTop = 388*1080/450 = 931.
KaraokeLayout karaokeLayout(int frameWidth, int frameHeight) {
    KaraokeLayout l;
    l.aLeft = kModelALeft * frameWidth / kKaraokePanelWidth;
    l.aTop = kModelATop * frameHeight / kKaraokePanelHeight;
    l.bTop = kModelBTop * frameHeight / kKaraokePanelHeight;
    return l;
}

// At 1920 x 1080 with 150-pixel labels, bTop rises from 931 to 811 + 150 = 961, which would end 31
// pixels below the frame. So aTop becomes 780 and bTop 930; aTop stops at 0 for labels too tall to
// fit.
KaraokeLayout karaokeLayout(int frameWidth, int frameHeight, int lineHeight) {
    KaraokeLayout l = karaokeLayout(frameWidth, frameHeight);
    l.bTop = std::max(l.bTop, l.aTop + lineHeight);
    const int below = l.bTop + lineHeight - frameHeight;
    if (below > 0) {
        l.aTop = std::max(0, l.aTop - below);
        l.bTop = l.aTop + lineHeight;
    }
    return l;
}

KaraokeStyle karaokeStyleOfRow(const QStringList& row, int frameWidth) {
    KaraokeStyle s;
    long long size = numberOr(cellAt(row, kSize), 25);
    // Sizes outside 1 to 1000 fall back to 25 panel points, which is 25*1920/800 = 60 on a
    // 1920-wide frame.
    if (size <= 0 || size > 1000) size = 25;
    s.size = int(size * frameWidth / kKaraokePanelWidth);
    QString face = cellAt(row, kFace).trimmed();
    if (face.isEmpty()) face = QStringLiteral("黑体");
    // Only an exact "T" switches a style on; any other text leaves it off.
    const auto on = [&](int column) { return cellAt(row, column) == QLatin1String("T"); };
    s.font = audio::labelFont(face, s.size, on(kBold), on(kItalic), on(kUnderline));
    // Cells that do not parse fall back to 0xFFFFFF before a unit is sung and 0xFF0000 after.
    s.colour = audio::colourFromNumber(numberOr(cellAt(row, kColour), 0xFFFFFF));
    s.sungColour = audio::colourFromNumber(numberOr(cellAt(row, kSungColour), 0xFF0000));
    return s;
}

std::vector<KaraokeSong> readKaraokeSongs(const Table& music, const Table& karaoke, int frameWidth,
                                          QStringList* problems) {
    std::vector<KaraokeSong> songs;
    for (int s = 0; s < music.count(); ++s) {
        KaraokeSong song;
        song.frames = int(numberOr(music.cell(s, kMusicFrames), 0));
        // Music rows past the karaoke table's end keep hasKaraoke false and no lines.
        if (s < karaoke.count()) {
            const QStringList& row = karaoke.row(s);
            song.hasKaraoke = true;
            song.path = cellAt(row, kPath);
            song.style = karaokeStyleOfRow(row, frameWidth);
            QString error;
            // readKscFile empties the file on failure, so the fitting and measuring below then run
            // over no lines.
            if (!audio::readKscFile(song.path, audio::chineseScriptFromCell(cellAt(row, kScript)), &song.file,
                                    &error)) {
                if (problems) *problems << error;
            } else if (problems && !song.file.skipped.empty()) {
                *problems << audio::kscSkippedMessage(song.path, song.file);
            }
            // A display line's text, its blanks and padding stay within the
            // frame from line A's left edge.
            const KaraokeLayout layout = karaokeLayout(frameWidth, kKaraokePanelHeight);
            // aLeft depends only on frameWidth, so the panel height given to the layout does not
            // matter. On a 1920 frame the room is 1920 - 180 - 10 minus the width of the five
            // trailing blanks.
            const int room = frameWidth - layout.aLeft - kKaraokeLabelPadding -
                             audio::labelSize(song.style.font, kKaraokeTrailingBlanks).width();
            audio::FittedKaraokeLines fitted =
                audio::fitKaraokeLines(song.file.lines, song.style.font, song.style.size, room,
                                       audio::chineseScriptFromCell(cellAt(row, kScript)));
            song.file.lines = std::move(fitted.lines);
            song.fonts = std::move(fitted.fonts);
            // Units are measured in the font they are drawn in, so the sung
            // colour ends exactly where a unit's glyphs end.
            for (size_t i = 0; i < song.file.lines.size(); ++i) {
                const QFontMetrics metrics(song.fonts[i]);
                const audio::UnitWidth width = [&metrics](const QString& unit) { return metrics.horizontalAdvance(unit); };
                // With 1000 ticks per second, each unit's display ticks equal its duration in
                // milliseconds.
                song.measures.push_back(audio::measureKscUnits(song.file.lines[i], width, 1000));
            }
        }
        songs.push_back(std::move(song));
    }
    return songs;
}

}  // namespace kvm
