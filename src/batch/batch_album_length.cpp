/*
 * Puts the batch tool's album length choice onto the main board, then checks whether the songs can
 * be filled. It also prints each template's frame span for an album with songs. Both functions run
 * planAlbum with FrameRenderer's extra frames, and they report only through the streams they are
 * given.
 */
#include "batch/batch_album_length.h"

#include <QString>

#include "album/clock_text.h"
#include "album/media_lists.h"
#include "batch/batch_options.h"
#include "core/board.h"
#include "production/album_plan.h"
#include "production/frame_renderer.h"

namespace kvm::batch {

namespace {

// Each message is prefixed with kalvimo-batch:, written as UTF-8 and ended with a newline.
void say(FILE* f, const QString& text) { std::fprintf(f, "kalvimo-batch: %s\n", text.toUtf8().constData()); }

// The frame count divided by audio::kFramesPerSecond, printed with two decimals.
QString seconds(int frames) { return QString::number(double(frames) / audio::kFramesPerSecond, 'f', 2); }

}  // namespace

int applyAlbumLength(const Options& options, Board& main, const WorkPaths& paths, FILE* err) {
    // --length photo wins even with --on-beat. --on-beat alone, or with --length music, picks the
    // on-beat music length. When neither is given, the board keeps its stored length.
    if (options.length == QLatin1String("photo"))
        main.setText(kLengthField, kLengthByPhotos);
    else if (options.length == QLatin1String("music") || options.onBeat)
        main.setText(kLengthField, options.onBeat ? kLengthByMusicOnBeat : kLengthByMusic);
    // An album whose length does not follow its music needs no plan and passes at once.
    if (!lengthFollowsMusic(main)) return 0;
    const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames);
    if (!plan.ok) {
        say(err, plan.error);
        return 1;
    }
    if (!plan.notice.isEmpty()) say(err, plan.notice);
    return 0;
}

void printAlbumPlan(const Board& main, const WorkPaths& paths, FILE* out) {
    // An album of photos alone prints its photo table alone.
    const Table* songs = main.findTable(audio::kMusicTable);
    if (!songs || songs->count() == 0) return;
    const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames);
    if (!plan.ok) return;
    const AlbumTimeline& t = plan.timeline;
    if (t.frameCount() == 0) return;
    std::fprintf(out, "# 模板时间\n模板\t开始帧\t帧数\t开始秒\t秒数\n");
    // The album opens on its opening picture: timeline frame f is album frame f + 1.
    auto row = [&](const QString& name, int start, int frames) {
        std::fprintf(out, "%s\t%d\t%d\t%s\t%s\n", name.toUtf8().constData(), start + 1, frames,
                     seconds(start + 1).toUtf8().constData(), seconds(frames).toUtf8().constData());
    };
    for (int i = 0; i < t.instanceCount(); ++i) row(QString::number(i + 1), t.instanceStart(i), t.instanceFrames(i));
    // The ending row runs from the ending start to the end of the timeline, so its frames are
    // frameCount minus endingStart.
    row(QStringLiteral("片尾"), t.endingStart(), t.frameCount() - t.endingStart());
}

}  // namespace kvm::batch
