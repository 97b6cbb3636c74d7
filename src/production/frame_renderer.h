#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "drawing/frame_overlay.h"
#include "drawing/frame_size.h"
#include "production/album_timeline.h"

namespace kvm {

class Board;
class TemplatePlayer;
class WorkPaths;

// Produces the album one video frame at a time: steps the current template
// movie, lays the overlays over it and writes the frame file that the
// encoder reads next; hands each template's last picture to the next one.
class FrameRenderer {
public:
    static constexpr int kWidth = kFrameWidth;
    static constexpr int kHeight = kFrameHeight;
    // Frames the ending template gets after the slot templates, beside the
    // opening default picture.
    static constexpr int kExtraFrames = 100;

    FrameRenderer(Board& main, Board& production, const WorkPaths& paths);
    ~FrameRenderer();

    // Resets the state, unpacks the default picture, builds the production
    // table, the frame budget and the video and audio lists. False with
    // error() when a working file cannot be written.
    bool prepare();
    // Loads the next slot template, or the ending template after the last.
    bool loadNextTemplate();
    // Renders the next frame into the frame file. False once a template
    // failed to load; the caller stops the conversion.
    bool renderFrame();

    int budget() const { return budget_; }
    // Where each frame comes from; at photo length the templates play
    // their own frames (counted by the player, as before the plan).
    const AlbumTimeline& timeline() const { return timeline_; }
    // Said when the album is made otherwise than asked (a song without beats).
    QString notice() const { return notice_; }
    // Which template plays (1-based, the ending template last) out of how
    // many, and how far it is: for the production window's second bar.
    struct TemplateProgress {
        int number = 0;
        int count = 0;
        int frame = 0;
        int frames = 0;
    };
    TemplateProgress templateProgress() const;
    const QStringList& videoList() const { return videoList_; }
    const QStringList& audioList() const { return audioList_; }
    QString frameFile() const;
    // error() is for the user; errorDetail() says why, for the log.
    QString error() const { return error_; }
    QString errorDetail() const { return errorDetail_; }
    bool failed() const { return !error_.isEmpty(); }

    // Overlays in drawing order (first drawn first, under the later ones).
    std::vector<FrameOverlay*> overlays;
    // The frame budget once known, the steps of ProgressBar1 while the video
    // list is built, and event pumping.
    std::function<void(int budget)> budgetKnown;
    std::function<void()> progressStep;
    std::function<void()> pump;
    // Longest wait for a template's pictures.
    int loadTimeoutMs = 15000;
    // Takes a composed frame in memory as the content of its frame file;
    // false when it cannot, and the frame is written to the file instead.
    std::function<bool(const QString& path, const QImage& frame)> handFrame;
    // Writes the frame file even when the frame went over in memory, so it
    // can be looked at.
    bool writeFrameFile = false;

    const QImage& composite() const { return composite_; }

private:
    void hideOverlays();
    void showStartedOverlays();
    void compose();
    void takeUnheldComposite();
    // The slot instance playing, or -1 for the ending.
    int playingInstance() const;
    // Album frames the playing template lasts.
    int playingLength() const;
    bool writeJpeg(const QImage& image, const QString& path);
    bool copyFile(const QString& from, const QString& to);

    Board& main_;
    Board& production_;
    const WorkPaths& paths_;
    std::unique_ptr<TemplatePlayer> player_;
    QImage composite_;
    // Earlier composites, drawn into again once nobody else holds them.
    static constexpr size_t kMaxSpareComposites = 8;
    std::vector<QImage> spareComposites_;
    QStringList videoList_;
    QStringList audioList_;
    int budget_ = 0;
    AlbumTimeline timeline_;
    QString notice_;
    QString error_;
    QString errorDetail_;
};

}  // namespace kvm
