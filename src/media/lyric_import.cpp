#include "media/lyric_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/board.h"
#include "core/board_snapshot.h"
#include "core/work_paths.h"
#include "album/binding.h"
#include "lyrics/lrc_reader.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "media/media_tiles.h"
#include "core/native_path.h"

namespace kvm::audio {

QString sampleLyricPath(const WorkPaths& paths) {
    const QString sample = paths.path(QStringLiteral("yinyuegeci/甜蜜蜜.lrc"));
    return QFileInfo(sample).isFile() ? sample : QString();
}

LyricImport::LyricImport(Board& main, const WorkPaths& paths) : main_(main), paths_(paths) {}

void LyricImport::step() {
    ++position_;
    if (progress) progress(std::min(position_, maximum_), maximum_);
}

MediaImportResult LyricImport::run(const QStringList& files) {
    MediaImportResult result;
    // Rows and pairings go back as they were when a tile cannot be written.
    BoardSnapshot before(main_, {kMusicTable, kMusicList, kLyricTable, kLyricList});
    Table& lyrics = main_.table(kLyricTable);
    lyrics.captions = lyricTableCaptions();
    position_ = 0;
    maximum_ = 2 * static_cast<int>(files.size());
    if (progress) progress(0, maximum_);

    const MediaTileMaker tiles(paths_, TileKind::Lyric);
    if (!tiles.stockProblem().isEmpty()) result.problems << tiles.stockProblem();

    // The lines are read again whenever a song needs them; reading them here
    // only keeps a file that cannot be read out of the album. A folder or a
    // device is no lyric file, and reading one could block.
    for (const QString& file : files) {
        if (pump) pump();
        LrcTable lines;
        QString error;
        if (!nativeFileInfo(file).isFile) {
            result.skipped << QStringLiteral("无法打开歌词文件：%1").arg(readablePath(file));
        } else if (!readLrcFile(file, &lines, &error)) {
            result.skipped << error;
        } else {
            // An empty file stays in the album as before, but the user hears
            // why its song will show no words.
            const QString empty = lrcEmptyMessage(file, lines);
            if (!empty.isEmpty()) result.problems << empty;
            lyrics.addRow(lyricRowCells(lyrics.count() + 1, file));
            ++result.added;
        }
        step();
    }

    Table& list = main_.table(kLyricList);
    list.captions = lyricListCaptions();
    list.clear();
    for (int i = 0; i < lyrics.count(); ++i) {
        // An older tile of this row goes first, so the panel cannot show a
        // stale picture when the new one fails.
        QFile::remove(paths_.path(tileBaseName(TileKind::Lyric, i + 1), 4));
        if (pump) pump();
        if (!tiles.compose(i + 1, lyrics.cell(i, kLyricName))) {
            const QString tile = paths_.path(tileBaseName(TileKind::Lyric, i + 1), 4);
            const QString name = lyrics.cell(i, kLyricName);
            before.restore();
            result.added = 0;
            result.problems << QStringLiteral("生成歌词“%1”的图标时无法写入文件：%2")
                                   .arg(name, QDir::toNativeSeparators(tile))
                            << QStringLiteral("这次添加的歌词都没有加入相册，相册保持添加前的样子。");
            return result;
        }
        pairByPosition(main_, i);
        step();
        list.addRow(lyricListRow(lyrics.row(i), i + 1));
    }
    refreshMusicListBindings(main_);
    return result;
}

}  // namespace kvm::audio
