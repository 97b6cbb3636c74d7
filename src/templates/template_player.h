#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>

#include "templates/lottie_movie.h"

namespace rlottie {
class Animation;
}

namespace kvm {

// Plays template movies frame by frame for a host of a fixed size (the
// production panel or the preview). A movie never runs by itself: the host
// sets FrameNum and takes the painted frame.
class TemplatePlayer : public QObject {
    Q_OBJECT
public:
    explicit TemplatePlayer(QSize hostSize, QObject* parent = nullptr);
    ~TemplatePlayer() override;

    // Loads a movie. False with error() set when it is not a valid movie of
    // ours or names a picture that cannot be read; the player is then empty.
    // On success the pictures are decoded on the next turn of the event
    // loop and the command "picture_0" follows.
    bool setMovie(const QString& path);
    // Where the next movies read their starting picture (the image asset
    // "picture_0") from, instead of the shared file their JSON names; a
    // preview uses a file of its own so it never disturbs a production.
    // Empty: as the movie names it.
    void setStartingPicture(const QString& absolutePath) { startingPicture_ = absolutePath; }
    const QString& startingPicture() const { return startingPicture_; }
    // Whether the loaded movie may show picture `id` at `frame` (true when
    // nothing is loaded).
    bool mayShowImageAt(const QString& id, int frame) const { return !valid_ || movie_.mayShowImageAt(id, frame); }
    // The same load done at once, pictures included, without the command
    // and without the event loop: for a thread that prepares the next
    // movie while the host plays the current one (nothing else may touch
    // the player meanwhile). `alphaPercent` is applied as "xc_alpha" before
    // the pictures are decoded.
    bool loadNow(const QString& path, double alphaPercent);
    QString movie() const { return movie_.path(); }
    QString error() const { return error_; }
    bool loaded() const { return valid_; }
    // True once "picture_0" has been raised for the current movie.
    bool picturesReady() const { return picturesReady_; }

    int totalFrames() const { return valid_ ? movie_.totalFrames() : 0; }
    // Frames outside 0 ... TotalFrames - 1 show the nearest end frame.
    void setFrameNum(int frame);
    int frameNum() const { return frame_; }
    void stop() {}

    void setVariable(const QString& name, const QString& value);
    QString getVariable(const QString& name) const;

    QSize hostSize() const { return hostSize_; }
    // The current frame painted at the host's size (transparent where the
    // movie draws nothing).
    const QImage& frame();

signals:
    void OnFSCommand(const QString& command, const QString& args);

private:
    // Reads and checks the movie and fits its pictures; not yet built.
    bool prepareMovie(const QString& path);
    bool build();
    bool fitPictures();
    void unload();

    QSize hostSize_;
    QString startingPicture_;
    LottieMovie movie_;
    std::unique_ptr<rlottie::Animation> animation_;
    QImage image_;
    QString error_;
    bool valid_ = false;
    bool picturesReady_ = false;
    int frame_ = 0;
    int renderedFrame_ = -1;
    quint64 generation_ = 0;
};

// Pumps events until the player has raised "picture_0" for its current
// movie, or the time is up, or `cancel` says to stop. True when the
// pictures are ready.
bool waitForPictures(TemplatePlayer& player, int timeoutMs, const std::function<bool()>& cancel = {});

}  // namespace kvm
