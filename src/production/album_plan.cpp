/*
 * Turns the main board into the album's timeline. By default each template keeps its own frame
 * count. When the length follows the music, the songs are read in order onto one clock, each
 * template instance and the ending are described to the fitter, and its lengths become a fitted
 * timeline. Any failure leaves `ok` false with a message and the photo-length timeline.
 */
#include "production/album_plan.h"

#include <cmath>

#include "album/clock_text.h"
#include "album/media_lists.h"
#include "album/photo_columns.h"
#include "core/board.h"
#include "core/work_paths.h"
#include "production/fit_plan.h"
#include "production/movie_hold.h"
#include "production/production_table.h"
#include "production/song_rhythm.h"

namespace kvm {

// True for both music choices, plain length and on-beat; any other text, including an empty field,
// means photo length.
bool lengthFollowsMusic(const Board& main) {
    const QString choice = main.text(kLengthField);
    return choice == kLengthByMusic || choice == kLengthByMusicOnBeat;
}

AlbumPlan planAlbum(const Board& main, const WorkPaths& paths, int extraFrames, const QString& cacheFolder) {
    AlbumPlan plan;
    const std::vector<int> frames = templateFrameCounts(main);
    plan.timeline = AlbumTimeline(frames, extraFrames);
    // The photo-length timeline is already in `plan`, so these early returns, and the no-beat
    // notice below, hand it back unchanged.
    if (!lengthFollowsMusic(main) || frames.empty()) return plan;
    const bool onBeat = main.is(kLengthField, kLengthByMusicOnBeat);

    const Table* music = main.findTable(audio::kMusicTable);
    if (!music || music->count() == 0) {
        plan.ok = false;
        plan.error = QStringLiteral("没有音乐：以音乐时间长度为准需要先添加音乐。");
        return plan;
    }
    const QString cache = cacheFolder.isEmpty() ? rhythmCacheFolder() : cacheFolder;
    double seconds = 0;
    std::vector<double> beats;  // album seconds
    bool everySongBeats = true;
    // Songs play one after another, so each beat is shifted by the length of the songs before it:
    // a beat 2 s into the second song, after a 30 s first song, lands at 32 s.
    for (int r = 0; r < music->count(); ++r) {
        const QString path = music->cell(r, audio::kMusicPath);
        const SongRhythm song = songRhythmOf(path, cache);
        if (!song.readable) {
            plan.ok = false;
            plan.error = QStringLiteral("无法读取音乐：%1").arg(music->cell(r, audio::kMusicName));
            return plan;
        }
        if (song.beats.empty()) everySongBeats = false;
        for (double t : song.beats) beats.push_back(seconds + t);
        seconds += song.seconds;
    }
    if (onBeat && !everySongBeats) {
        // Photos changing on beats for part of the album only would look
        // like a mistake: the album keeps its photos' own length instead.
        plan.notice = QStringLiteral("音乐中听不出节拍，照片不能随节拍切换：相册以相片时间长度为准。");
        return plan;
    }

    fit::Request request;
    const std::vector<int> folders = playedTemplateFolders(main);
    const Table* photos = main.findTable(photos::kPhotoTable);
    for (size_t i = 0; i < frames.size(); ++i) {
        // An instance with no played folder falls back to folder 0; the same folder text picks
        // both its movie and the photos counted as shown in it.
        const QString folder = QString::number(i < folders.size() ? folders[i] : 0);
        const QString movie = paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/w_j_%1").arg(folder), 1);
        const MovieHold hold = movieHoldOf(movie, frames[i]);
        int shown = 0;
        for (int r = 0; photos && r < photos->count(); ++r)
            if (photos->cell(r, photos::kFolder) == folder) ++shown;
        request.instances.push_back({frames[i], hold.from, hold.length, shown});
    }
    const MovieHold endingHold =
        movieHoldOf(paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou"), 1), extraFrames);
    // The ending goes last in the request with no photos, so the fitter's last length is the
    // ending's.
    request.instances.push_back({extraFrames, endingHold.from, endingHold.length, 0});
    // Rounded to whole album frames: 61.5 s at 25 frames per second gives 1538 frames.
    plan.songFrames = int(std::lround(seconds * audio::kFramesPerSecond));
    request.targetFrames = plan.songFrames;
    // The first album frame is the opening picture: timeline frame f is
    // seen at album frame f + 1.
    if (onBeat)
        for (double t : beats) request.beats.push_back(t * audio::kFramesPerSecond - 1);

    const fit::Plan fitted = fit::fitToLength(request);
    if (!fitted.fits) {
        plan.ok = false;
        plan.photosToAdd = fitted.photosToAdd;
        plan.photosToRemove = fitted.photosToRemove;
        plan.error = fitted.photosToAdd > 0
                         ? QStringLiteral("相片太少，填不满音乐：请再添加 %1 张相片。").arg(fitted.photosToAdd)
                         : QStringLiteral("相片太多，音乐放不下：请删除 %1 张相片。").arg(fitted.photosToRemove);
        return plan;
    }
    // Each fitted length keeps the movie length and hold start it was fitted from, so the timeline
    // can map album frames back to movie frames.
    std::vector<AlbumTimeline::Span> spans;
    for (size_t i = 0; i < fitted.lengths.size(); ++i)
        spans.push_back({fitted.lengths[i], request.instances[i].frames, request.instances[i].holdFrom});
    const AlbumTimeline::Span ending = spans.back();
    spans.pop_back();
    plan.timeline = AlbumTimeline(spans, ending);
    return plan;
}

}  // namespace kvm
