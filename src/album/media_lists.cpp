/*
 * Builds captions and rows of the music and lyric list views from the music and lyric tables,
 * turning stored keywords and kNoValue cells into display text. The rebuild functions recreate a
 * whole list, while the refresh functions rewrite only the binding column after bindings change.
 * List rows are numbered from 1 and follow their table rows by index.
 */
#include "album/media_lists.h"

#include "album/named_colours.h"
#include "core/board.h"

namespace kvm::audio {

// Captions of the music table itself, one per stored column; the list view shows fewer columns in
// its own order.
QStringList musicTableCaptions() {
    return {QStringLiteral("序号"),     QStringLiteral("音乐文件名"), QStringLiteral("类型"),
            QStringLiteral("位置"),     QStringLiteral("音乐时间"),   QStringLiteral("需要帧数"),
            QStringLiteral("绑定歌词"), QStringLiteral("绑定歌词名称")};
}

QStringList musicListCaptions() {
    return {QStringLiteral("序号"),     QStringLiteral("音乐文件名"),   QStringLiteral("音乐类型"),
            QStringLiteral("音乐时间"), QStringLiteral("音乐文件位置"), QStringLiteral("绑定歌词")};
}

QStringList lyricTableCaptions() {
    return {QStringLiteral("序号"),         QStringLiteral("歌词文件名"),       QStringLiteral("类型"),
            QStringLiteral("位置"),         QStringLiteral("绑定音乐"),         QStringLiteral("绑定音乐名称"),
            QStringLiteral("歌词颜色"),     QStringLiteral("歌词颜色(数字)"),   QStringLiteral("歌词大小"),
            QStringLiteral("歌词字体"),     QStringLiteral("歌词粗体"),         QStringLiteral("歌词斜体"),
            QStringLiteral("歌词下划线"),   QStringLiteral("歌词左边居中右边"), QStringLiteral("歌词上面中间下面")};
}

QStringList lyricListCaptions() {
    return {QStringLiteral("序号"),       QStringLiteral("歌词文件名"),   QStringLiteral("歌词类型"),
            QStringLiteral("歌词文件位置"), QStringLiteral("绑定音乐"),   QStringLiteral("歌词颜色"),
            QStringLiteral("歌词大小"),   QStringLiteral("歌词字体"),     QStringLiteral("歌词字体类型"),
            QStringLiteral("歌词左中右"), QStringLiteral("歌词上中下")};
}

// Only kNoValue means unbound; any other value, even an empty string, is shown unchanged.
QString shownLyricOfSong(const QString& lyricName) {
    return lyricName == kNoValue ? kSongWithoutLyric : lyricName;
}

QString shownSongOfLyric(const QString& songName) {
    return songName == kNoValue ? kLyricWithoutSong : songName;
}

// QStringList::value returns an empty string for a missing index, so a short table row yields
// empty cells instead of failing.
QStringList musicListRow(const QStringList& musicRow, int number) {
    return {QString::number(number),       musicRow.value(kMusicName), musicRow.value(kMusicType),
            musicRow.value(kMusicTime),    musicRow.value(kMusicPath),
            shownLyricOfSong(musicRow.value(kMusicLyricName))};
}

namespace {

// Only the exact keywords count, appended as bold, italic, underline: a row with all three shows
// three bracketed tags, one with none an empty string.
QString styleText(const QStringList& row) {
    QString s;
    if (row.value(kLyricBold) == QLatin1String("cuti")) s += QStringLiteral("[粗体]");
    if (row.value(kLyricItalic) == QLatin1String("xieti")) s += QStringLiteral("[斜体]");
    if (row.value(kLyricUnderline) == QLatin1String("xiahuaxian")) s += QStringLiteral("[下划线]");
    return s;
}

// Unknown or empty keywords give an empty cell; verticalText works the same way.
QString horizontalText(const QString& keyword) {
    if (keyword == QLatin1String("zuobian")) return QStringLiteral("歌词左边");
    if (keyword == QLatin1String("juzhong")) return QStringLiteral("歌词居中");
    if (keyword == QLatin1String("youbian")) return QStringLiteral("歌词右边");
    return QString();
}

QString verticalText(const QString& keyword) {
    if (keyword == QLatin1String("shangmian")) return QStringLiteral("歌词在上面");
    if (keyword == QLatin1String("zhongjian")) return QStringLiteral("歌词在中间");
    if (keyword == QLatin1String("xiamian")) return QStringLiteral("歌词在下面");
    return QString();
}

}  // namespace

// Eleven cells in lyricListCaptions order; the colour goes through shownColourName and the style
// flags through styleText.
QStringList lyricListRow(const QStringList& lyricRow, int number) {
    return {QString::number(number),
            lyricRow.value(kLyricName),
            lyricRow.value(kLyricType),
            lyricRow.value(kLyricPath),
            shownSongOfLyric(lyricRow.value(kLyricSongName)),
            audio::shownColourName(lyricRow.value(kLyricColourName)),
            lyricRow.value(kLyricSize),
            lyricRow.value(kLyricFont),
            styleText(lyricRow),
            horizontalText(lyricRow.value(kLyricHorizontal)),
            verticalText(lyricRow.value(kLyricVertical))};
}

// Captions are reset, the rows cleared, and each table row is added again numbered from 1.
void rebuildMusicList(Board& main) {
    const Table& music = main.table(kMusicTable);
    Table& list = main.table(kMusicList);
    list.captions = musicListCaptions();
    list.clear();
    for (int r = 0; r < music.count(); ++r) list.addRow(musicListRow(music.row(r), r + 1));
}

void rebuildLyricList(Board& main) {
    const Table& lyrics = main.table(kLyricTable);
    Table& list = main.table(kLyricList);
    list.captions = lyricListCaptions();
    list.clear();
    for (int r = 0; r < lyrics.count(); ++r) list.addRow(lyricListRow(lyrics.row(r), r + 1));
}

// Only the binding column changes, for rows within the shorter of table and list; other cells and
// extra rows are left as they were.
void refreshMusicListBindings(Board& main) {
    const Table& music = main.table(kMusicTable);
    Table& list = main.table(kMusicList);
    for (int r = 0; r < music.count() && r < list.count(); ++r)
        list.setCell(r, kMusicListLyric, shownLyricOfSong(music.cell(r, kMusicLyricName)));
}

void refreshLyricListBindings(Board& main) {
    const Table& lyrics = main.table(kLyricTable);
    Table& list = main.table(kLyricList);
    for (int r = 0; r < lyrics.count() && r < list.count(); ++r)
        list.setCell(r, kLyricListSong, shownSongOfLyric(lyrics.cell(r, kLyricSongName)));
}

}  // namespace kvm::audio
