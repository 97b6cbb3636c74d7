/*
 * Builds the label and value lines that the fading hint window shows for one photo, song or lyric,
 * read by row from the matching table on the board. itemHintLines picks the table from the item
 * kind and hands the row to one of three line builders. The other two functions only map each kind
 * to its fixed window class name and caption.
 */
#include "shell/hint_items.h"

#include "album/media_lists.h"
#include "core/board.h"
#include "album/photo_columns.h"

namespace kvm {

namespace {

// Cells holding kNoValue show as "无"; any other text is returned unchanged.
QString orNone(const QString& text) { return text == audio::kNoValue ? QStringLiteral("无") : text; }

HintLines photoLines(const Table& t, int row) {
    const QString orientation = t.cell(row, photos::kOrientation);
    QString shape = orientation;
    // Known orientation values get a display label; any other value is shown as stored.
    if (orientation == photos::kLandscape) shape = QStringLiteral("横照相片");
    else if (orientation == photos::kPortrait) shape = QStringLiteral("竖照相片");
    // Example: width 1920 and height 1080 give "1920*1080", extension "jpg" shows as "JPG", and
    // row 0 shows as number 1.
    return {{QStringLiteral("横照竖照："), shape},
            {QStringLiteral("相片尺寸："), t.cell(row, photos::kWidth) + QLatin1Char('*') + t.cell(row, photos::kHeight)},
            {QStringLiteral("相片类型："), t.cell(row, photos::kExtension).toUpper()},
            {QStringLiteral("相片序号："), QString::number(row + 1)},
            {QStringLiteral("相片名称："), t.cell(row, photos::kName)}};
}

HintLines musicLines(const Table& t, int row) {
    // A song counts as bound when its token cell holds anything other than kNoValue; the lyric
    // name line is mapped separately through orNone.
    const bool bound = t.cell(row, audio::kMusicToken) != audio::kNoValue;
    return {{QStringLiteral("音乐时长："), t.cell(row, audio::kMusicTime)},
            {QStringLiteral("音乐类型："), t.cell(row, audio::kMusicType).toUpper()},
            {QStringLiteral("音乐序号："), QString::number(row + 1)},
            {QStringLiteral("绑定状态："), bound ? QStringLiteral("已绑定歌词") : audio::kSongWithoutLyric},
            {QStringLiteral("绑定歌词："), orNone(t.cell(row, audio::kMusicLyricName))},
            {QStringLiteral("音乐名称："), t.cell(row, audio::kMusicName)}};
}

HintLines lyricLines(const Table& t, int row) {
    // Same rule as for music, using the lyric's token cell.
    const bool bound = t.cell(row, audio::kLyricToken) != audio::kNoValue;
    return {{QStringLiteral("歌词类型："), t.cell(row, audio::kLyricType).toUpper()},
            {QStringLiteral("歌词序号："), QString::number(row + 1)},
            {QStringLiteral("歌词名称："), t.cell(row, audio::kLyricName)},
            {QStringLiteral("绑定状态："), bound ? QStringLiteral("已绑定音乐") : audio::kLyricWithoutSong},
            {QStringLiteral("绑定音乐："), orNone(t.cell(row, audio::kLyricSongName))}};
}

}  // namespace

HintLines itemHintLines(HintItem item, const Board& main, int row) {
    const QString table = item == HintItem::Photo   ? photos::kPhotoTable
                          : item == HintItem::Music ? audio::kMusicTable
                                                    : audio::kLyricTable;
    const Table* t = main.findTable(table);
    // Returns no lines when the board lacks the table or the row is outside 0 to count - 1, for
    // example -1 for no selection.
    if (!t || row < 0 || row >= t->count()) return {};
    switch (item) {
    case HintItem::Photo: return photoLines(*t, row);
    case HintItem::Music: return musicLines(*t, row);
    case HintItem::Lyric: return lyricLines(*t, row);
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

QString itemHintClassName(HintItem item) {
    switch (item) {
    case HintItem::Photo: return QStringLiteral("TForm31");
    case HintItem::Music: return QStringLiteral("TForm32");
    case HintItem::Lyric: return QStringLiteral("TForm33");
    }
    return {};
}

QString itemHintCaption(HintItem item) {
    switch (item) {
    case HintItem::Photo: return QStringLiteral("相片控件渐变提示信息");
    case HintItem::Music: return QStringLiteral("音乐控件渐变提示信息");
    case HintItem::Lyric: return QStringLiteral("歌词控件渐变提示信息");
    }
    return {};
}

}  // namespace kvm
