#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "drawing/frame_overlay.h"
#include "production/album_timeline.h"

namespace kvm {

class Board;
class TemplatePlayer;
class WorkPaths;

// Any frame of the album, drawn as the production draws it, without making
// the album: album frame n is the n-th frame the encoder gets (the opening
// picture first, then the rendered frames: frame n is the renderer's
// frame n - 1 on the timeline), at `size` (templates are drawn at that size, the overlays
// scaled onto it). Frames asked for one after another cost one frame each;
// any other frame costs loading its template (and the one before it, whose
// last picture it opens on) and moving the overlays to it.
//
// Works on copies of the album's boards, so it can live on a thread of its
// own while the window's album goes on changing; its templates read their
// starting picture from a file of its own, so a production may run beside.
class AlbumFrameSource {
public:
    // `main` and `production` are copies the source keeps and changes
    // (the overlays keep their state in them).
    AlbumFrameSource(std::unique_ptr<Board> main, std::unique_ptr<Board> production, const QString& programFolder,
                     QSize size, QString lyricType);
    ~AlbumFrameSource();
    AlbumFrameSource(const AlbumFrameSource&) = delete;
    AlbumFrameSource& operator=(const AlbumFrameSource&) = delete;

    // Builds the template table, the timeline and the overlays. False with
    // error() when the album has no photos or a working file cannot be
    // written; problems() lists lyric files that could not be read.
    bool prepare();
    const AlbumTimeline& timeline() const { return timeline_; }
    // Album frames in all (the timeline's frame count), and the first album
    // frame showing slot template `instance` (-1: the ending).
    int frameCount() const { return timeline_.frameCount(); }
    int firstFrameOf(int instance) const;
    QSize size() const { return size_; }

    // The picture of album frame `frame`; null with error() when its
    // template cannot be played. The picture stays valid until the next call.
    const QImage* render(int frame);

    QString error() const { return error_; }
    QString errorDetail() const { return errorDetail_; }
    QStringList problems() const { return problems_; }
    // Said when the album is drawn otherwise than asked (a song without beats).
    QString notice() const { return notice_; }

    // Longest wait for a template's pictures, and a way to give it up early
    // (a preview being closed).
    int loadTimeoutMs = 15000;
    std::function<bool()> cancelled;
    // While a template plays, load the next one on another thread, so the
    // change to it costs no frames (for a preview that plays on).
    bool preloadNext = false;

private:
    struct Instance;
    bool loadInstance(TemplatePlayer& player, int instance, const QByteArray& startPicture);
    bool startPictureOf(int instance, QByteArray* jpeg);
    bool handOverPicture(int instance, QByteArray* jpeg);
    bool pictureOfLoaded(TemplatePlayer& player, int instance, QByteArray* jpeg);
    bool startDependsOnPrevious(int instance);
    bool mayShowStartAt(int instance, int templateFrame) const;
    void resetOverlays();
    void moveOverlaysTo(int frame);
    void compose(const QImage& movie, bool withOverlays, QImage* out);
    QString movieOf(int instance) const;
    void preloadAfter(int instance);
    bool takePreloaded(int instance);
    void finishPreload();

    std::unique_ptr<Board> main_;
    std::unique_ptr<Board> production_;
    std::unique_ptr<WorkPaths> paths_;
    QSize size_;
    QString lyricType_;
    AlbumTimeline timeline_;
    QStringList movies_;
    QByteArray opening_;
    QString startFile_;
    std::unique_ptr<TemplatePlayer> player_;
    std::unique_ptr<TemplatePlayer> scratch_;
    std::unique_ptr<TemplatePlayer> next_;  // loading or loaded on the preload thread
    int nextInstance_ = -3;                 // what next_ holds (-1: the ending, -3: none)
    int nextFailed_ = -3;                   // a preload that failed is not tried again
    int lastFrame_ = -1;
    std::future<bool> nextLoad_;
    int loaded_ = -2;  // instance in player_ (-1: the ending, -2: none)
    bool loadedExact_ = false;  // player_ holds its true starting picture
    std::vector<std::unique_ptr<FrameOverlay>> overlays_;
    int overlayFrame_ = -1;  // album frames the overlays have stepped over
    std::map<int, bool> dependsOnPrevious_;
    // Recent hand-over pictures (JPEG, as the production writes them).
    std::list<std::pair<int, QByteArray>> handOvers_;
    QImage frame_;
    QString error_;
    QString errorDetail_;
    QStringList problems_;
    QString notice_;
};

}  // namespace kvm
