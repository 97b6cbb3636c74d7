#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "preview/album_sound.h"
#include "preview/preview_renderer.h"
#include "ui/skin_dialog.h"

class QLabel;
class QPushButton;
class QTimer;

namespace kvm {
class WorkPaths;
}

namespace kvm::preview {

class TimeBar;
class PictureView;

// The render size for a picture area of `area` pixels: the smallest of the
// 16:9 sizes the preview draws at that covers it, at most the album's own.
QSize renderSizeFor(QSize area);

// "相册预览": the whole album as the production would make it, with its
// songs, in a window of its own beside the main window. It follows the
// album: an edit while it is open reloads it at the same album time.
class AlbumPreviewWindow : public SkinDialog {
    Q_OBJECT
public:
    AlbumPreviewWindow(Board& main, const WorkPaths& paths, AlbumSound::PlayerFactory makePlayer,
                       QWidget* parent = nullptr);
    ~AlbumPreviewWindow() override;

    // Where messages for the user go (the main window's message box).
    std::function<void(const QString&)> message;
    // Where the size is remembered (empty: not remembered).
    QString settingsFile;

    // The message to show instead of opening, empty when the album can be previewed.
    QString entryRefusal() const;
    // Opens the window (or brings it to the front) and plays from album
    // frame `frame`.
    void openAt(int frame);
    // Opens at the template of photo row `row`.
    void openAtPhoto(int row);
    // The first frame of the template that photo row `row` is in; -1 when none.
    int firstFrameOfPhoto(int row) const;
    bool isOpen() const { return isVisible(); }

    // The controls, as the keys and buttons run them.
    void togglePlay();
    void play();
    void pause();
    void seekFrame(int frame);
    void stepSeconds(int seconds);
    void stepFrames(int frames);  // only while paused

    bool playing() const;
    // The album frame the clock is at, and the one whose picture is shown.
    int clockFrame() const;
    int shownFrame() const { return shownFrame_; }
    const QImage& shownPicture() const { return shown_; }
    int albumFrames() const { return frames_; }
    bool loaded() const { return frames_ > 0; }
    QString timeText() const;
    QString photoText() const;
    AlbumSound* sound() const { return sound_.get(); }
    // The template instance whose photos are on screen (-1: the ending).
    int playingInstance() const;

    void closeCommand() override;

    // Reloads when the album changed since it was loaded; the window's
    // timer calls it, tests may call it directly.
    void followEdits();
    // One tick of the play timer: the clock, the picture wanted, the labels.
    void tick();

    // After every picture shown (tests wait for it).
    std::function<void(int frame)> pictureShown;

protected:
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void reload(int frame);
    void onLoaded(int generation, const AlbumLayout& layout);
    void onFrame(int generation, int frame, const QImage& picture);
    void rebuildSound(qint64 atMs, bool playing);
    void placeWidgets();
    void showLabels(int frame);
    void rememberSize();

    Board& main_;
    const WorkPaths& paths_;
    AlbumSound::PlayerFactory makePlayer_;
    std::unique_ptr<PreviewRenderer> renderer_;
    std::unique_ptr<AlbumSound> sound_;
    PictureView* picture_ = nullptr;
    TimeBar* bar_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* photo_ = nullptr;
    QPushButton* play_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* editTimer_ = nullptr;
    QTimer* resizeTimer_ = nullptr;

    int frames_ = 0;
    std::vector<int> starts_;         // template starts, the ending's last
    std::vector<int> folders_;        // template folder of each template
    QImage shown_;
    int shownFrame_ = -1;
    int wantedFrame_ = -1;
    int pendingFrame_ = 0;            // where a load goes on
    bool playAfterLoad_ = false;
    bool waitingForFirst_ = false;    // the sound starts with the first picture
    unsigned long long revision_ = 0;
    QSize renderSize_;
};

}  // namespace kvm::preview
