/*
 * Prints what the album's tables and the LRC and KSC readers hold as tab-separated lines, for
 * checking a run from the command line. Every record goes through line, which joins the cells with
 * tabs and writes the UTF-8 bytes by length. printAlbumTables pairs each table name from
 * albumTables with its captions, skips tables that are absent or have no rows, and pads short rows
 * to the caption count. dumpLrc and dumpKsc each read one file, send the reader's messages to err
 * and return an exit status: 0 on success, 1 when the file gives nothing, and 2 when an LRC lookup
 * is not a time.
 */
#include "batch/diagnostics.h"

#include <QFileInfo>

#include "core/board.h"
#include "album/karaoke_rows.h"
#include "lyrics/ksc_reader.h"
#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"
#include "album/photo_columns.h"
#include "core/native_path.h"

namespace kvm::batch {

namespace {

// Written by length: a stray NUL in a cell must not end the record early
// and run it into the next one.
void line(FILE* out, const QStringList& cells) {
    const QByteArray bytes = (cells.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

// A table's name on the main board with the captions printed as its header line; the caption count
// also sets the width that short rows are padded to.
struct AlbumTable {
    QString name;
    QStringList captions;
};

// The order of this list is the order the filled tables are printed in, with the photo table
// first.
QList<AlbumTable> albumTables() {
    return {
        {photos::kPhotoTable, photos::photoTableCaptions()},
        {QStringLiteral("ListView_daoru_yinyue"),
         {"序号", "音乐文件名", "类型", "位置", "音乐时间", "需要帧数", "绑定歌词", "绑定歌词名称"}},
        {QStringLiteral("ListView_daoru_LRC"),
         {"序号", "歌词文件名", "类型", "位置", "绑定音乐", "绑定音乐名称", "歌词颜色", "歌词颜色(数字)", "歌词大小",
          "歌词字体", "歌词粗体", "歌词斜体", "歌词下划线", "歌词左边居中右边", "歌词上面中间下面"}},
        {audio::kKaraokeTable,
         {"序号", "歌词名称", "歌词颜色", "渲染颜色", "歌词字体", "歌词大小", "粗体", "斜体", "下划线", "歌词位置",
          "歌词颜色(数字)", "渲染颜色(数字)", "简体或繁体"}},
    };
}

}  // namespace

void printAlbumTables(const Board& main, FILE* out) {
    QList<std::pair<AlbumTable, const Table*>> filled;
    for (const AlbumTable& t : albumTables()) {
        const Table* table = main.findTable(t.name);
        if (table && table->count() > 0) filled.append({t, table});
    }
    // The photo table keeps its bare layout only when it is the sole filled table; with photos and
    // music both filled, for example, each table gets its "# " line.
    const bool photosOnly = filled.size() == 1 && filled.front().first.name == photos::kPhotoTable;
    for (const auto& [t, table] : filled) {
        if (!photosOnly) line(out, {QStringLiteral("# ") + t.name});
        line(out, t.captions);
        for (int r = 0; r < table->count(); ++r) {
            QStringList cells = table->row(r);
            while (cells.size() < t.captions.size()) cells << QString();
            line(out, cells);
        }
    }
}

int dumpLrc(const QString& path, const QStringList& lookups, FILE* out, FILE* err) {
    audio::LrcTable table;
    QString error;
    if (!audio::readLrcFile(path, &table, &error)) {
        std::fprintf(err, "kalvimo-batch: %s\n", error.toUtf8().constData());
        return 1;
    }
    // A non-empty message here is only a warning: the table is still printed and the status stays
    // 0.
    const QString empty = audio::lrcEmptyMessage(path, table);
    if (!empty.isEmpty()) std::fprintf(err, "kalvimo-batch: %s\n", empty.toUtf8().constData());
    for (const audio::LrcRow& row : table) line(out, {row.stamp, row.text});
    const audio::LrcTimeline timeline = audio::lrcTimeline(table);
    line(out, {QStringLiteral("offset applied"), QString::number(timeline.offsetMs)});
    int status = 0;
    for (const QString& key : lookups) {
        // A negative value means the key is no stamp; that lookup is reported and skipped, the
        // others still run, and the run ends with 2.
        const long long ms = audio::lrcStampMilliseconds(key);
        if (ms < 0) {
            std::fprintf(err, "kalvimo-batch: %s\n",
                         QStringLiteral("--lookup 应为 mm:ss 或 mm:ss.xx，不能是 %1").arg(key).toUtf8().constData());
            status = 2;
            continue;
        }
        const QStringList shown = audio::lrcLinesAt(timeline, ms);
        // "-" marks a moment at which no line is shown.
        line(out, {QStringLiteral("lookup ") + key, shown.isEmpty() ? QStringLiteral("-") : shown.join(QStringLiteral(" / "))});
    }
    return status;
}

int dumpKsc(const QString& path, bool traditional, FILE* out, FILE* err) {
    audio::KscFile file;
    QString error;
    // The script chosen here is passed to the reader, which produces the processed text printed in
    // the last cell.
    if (!audio::readKscFile(path, traditional ? audio::ChineseScript::Traditional : audio::ChineseScript::Simplified,
                            &file, &error)) {
        std::fprintf(err, "kalvimo-batch: %s\n", error.toUtf8().constData());
        return 1;
    }
    // Skipped lines are reported one by one but do not fail the dump on their own.
    for (const audio::KscSkippedLine& s : file.skipped)
        std::fprintf(err, "kalvimo-batch: %s:%d: %s\n", readableFileName(path).toUtf8().constData(), s.fileLine,
                     s.reason.toUtf8().constData());
    // Every used line skipped: nothing would play, as with a file of none.
    if (file.lines.empty()) {
        std::fprintf(err, "kalvimo-batch: %s\n",
                     QStringLiteral("卡拉OK歌词文件 %1 中没有可以显示的卡拉OK歌词行").arg(readablePath(path)).toUtf8().constData());
        return 1;
    }
    for (const audio::KscLine& l : file.lines) {
        // One record per KSC line, followed by one "unit" record for each of its units.
        line(out, {l.start, l.end, l.text, l.durations, l.appearKey, l.hideKey, l.scrollKey, QString(l.displayLine),
                   l.processedText});
        // A unit without a duration entry is not timed: it lasts 0 frames.
        for (int u = 0; u < l.units.size(); ++u)
            line(out, {QStringLiteral("unit"), l.units[u],
                       QString::number(u < static_cast<int>(l.frames.size()) ? l.frames[static_cast<size_t>(u)] : 0)});
    }
    return 0;
}

}  // namespace kvm::batch
