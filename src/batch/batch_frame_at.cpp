/*
 * Draws one album frame for --frame-at. It copies the main board into a new board, builds an
 * AlbumFrameSource over that copy and an empty TfrmMain board, prepares it, checks the time
 * against the frame count, then renders and writes the image. Every failure prints on err and
 * returns 1. On success the written path goes to stdout.
 */
#include "batch/batch_frame_at.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <memory>

#include "album/clock_text.h"
#include "core/board.h"
#include "core/board_copy.h"
#include "core/work_paths.h"
#include "production/album_frame_source.h"

namespace kvm::batch {

int writeFrameAt(Board& main, const WorkPaths& paths, long long ms, QSize size, const QString& lyricType,
                 const QString& out, FILE* err) {
    auto say = [err](const QString& text) { std::fprintf(err, "kalvimo-batch: %s\n", qPrintable(text)); };
    auto album = std::make_unique<Board>(main.windowName());
    copyBoardContents(main, *album);
    AlbumFrameSource source(std::move(album), std::make_unique<Board>(QStringLiteral("TfrmMain")), paths.folder(),
                            size, lyricType);
    if (!source.prepare()) {
        say(source.error());
        return 1;
    }
    // Problems found while preparing are printed as notices, but the frame is still drawn.
    for (const QString& problem : source.problems()) say(problem);
    // Milliseconds times frames per second, over 1000, rounded down, so a time inside a frame
    // picks that frame.
    const long long frame = ms * audio::kFramesPerSecond / 1000;
    const int frames = source.frameCount();
    // Frame indices run from 0 to frames-1, so a time at or past the end is refused.
    if (frame >= frames) {
        say(QStringLiteral("相册只有 %1（%2 帧），没有 %3 这一时刻")
                .arg(audio::clockText(frames))
                .arg(frames)
                .arg(audio::clockText(frame)));
        return 1;
    }
    const QImage* picture = source.render(static_cast<int>(frame));
    if (!picture) {
        // The detail is added in full-width parentheses only when it is not empty.
        say(source.error() + (source.errorDetail().isEmpty() ? QString() : QStringLiteral("（%1）").arg(source.errorDetail())));
        return 1;
    }
    const QString target = QFileInfo(out).absoluteFilePath();
    const QByteArray suffix = QFileInfo(target).suffix().toLower().toLatin1();
    // The suffix, in lower case, picks the format when Qt can write it. Otherwise PNG is written,
    // and the file keeps the name it was given.
    QImageWriter writer(target, QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray("png"));
    if (!writer.write(*picture)) {
        say(QStringLiteral("无法写入图片 %1（%2）").arg(QDir::toNativeSeparators(target), writer.errorString()));
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(target)));
    return 0;
}

}  // namespace kvm::batch
