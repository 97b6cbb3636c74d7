#include "media/music_import.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/board.h"
#include "core/board_snapshot.h"
#include "core/work_paths.h"
#include "album/binding.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "media/media_tiles.h"
#include "media/mp3_length.h"

namespace kvm::audio {

QString sampleSongPath(const WorkPaths& paths) {
    const QString sample = paths.path(QStringLiteral("yinyuegeci/甜蜜蜜.mp3"));
    return QFileInfo(sample).isFile() ? sample : QString();
}

MusicImport::MusicImport(Board& main, const WorkPaths& paths) : main_(main), paths_(paths) {}

void MusicImport::step() {
    ++position_;
    if (progress) progress(std::min(position_, maximum_), maximum_);
}

MediaImportResult MusicImport::run(const QStringList& files) {
    MediaImportResult result;
    // Rows and pairings go back as they were when a tile cannot be written.
    BoardSnapshot before(main_, {kMusicTable, kMusicList, kLyricTable, kLyricList});
    Table& music = main_.table(kMusicTable);
    music.captions = musicTableCaptions();
    position_ = 0;
    maximum_ = 2 * static_cast<int>(files.size());
    if (progress) progress(0, maximum_);

    const MediaTileMaker tiles(paths_, TileKind::Music);
    if (!tiles.stockProblem().isEmpty()) result.problems << tiles.stockProblem();

    // A song is measured before its row is added, so a file that cannot be
    // read leaves no trace in the album.
    for (const QString& file : files) {
        if (pump) pump();
        long long ms = 0;
        QString error;
        if (measureMp3Length(file, &ms, &error)) {
            music.addRow(musicRowCells(music.count() + 1, file, ms));
            ++result.added;
        } else {
            result.skipped << error;
        }
        step();
    }

    Table& list = main_.table(kMusicList);
    list.captions = musicListCaptions();
    list.clear();
    for (int i = 0; i < music.count(); ++i) {
        if (pump) pump();
        if (!tiles.compose(i + 1, music.cell(i, kMusicName))) {
            const QString tile = paths_.path(tileBaseName(TileKind::Music, i + 1), 4);
            const QString name = music.cell(i, kMusicName);
            before.restore();
            result.added = 0;
            result.problems << QStringLiteral("生成歌曲“%1”的图标时无法写入文件：%2")
                                   .arg(name, QDir::toNativeSeparators(tile))
                            << QStringLiteral("这次添加的歌曲都没有加入相册，相册保持添加前的样子。");
            return result;
        }
        pairByPosition(main_, i);
        step();
        list.addRow(musicListRow(music.row(i), i + 1));
    }
    // Pairs made above name their songs on the lyric side too.
    refreshLyricListBindings(main_);
    return result;
}

}  // namespace kvm::audio
