#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kvm {
class AlbumFrameSource;
class Board;
}

namespace kvm::preview {

// What a loaded album looks like on the time bar.
struct AlbumLayout {
    int frames = 0;
    std::vector<int> starts;  // first frame of every template, the ending last
    QStringList problems;     // lyric files that could not be read
};

// Draws the album's frames on a thread of its own, so the window stays
// responsive while it plays. The window says which frame it wants now;
// the worker draws the newest wish when it is free (frames wished for in
// between are dropped, the overlays still move over them), and hands the
// picture back with the frame's number.
class PreviewRenderer : public QObject {
    Q_OBJECT
public:
    PreviewRenderer();
    ~PreviewRenderer() override;  // gives up any load and ends the thread

    // A new album (or the same after an edit) at `size`; earlier wishes and
    // pictures are forgotten. `main` is a copy of the album's board.
    void load(std::unique_ptr<Board> main, const QString& programFolder, QSize size, const QString& lyricType);
    // The newest frame the window wants drawn.
    void want(int frame);
    // Which load the pictures and layouts belong to.
    int generation() const { return generation_.load(); }
    bool busy() const { return busy_.load(); }

signals:
    void loaded(int generation, const kvm::preview::AlbumLayout& layout);
    void loadFailed(int generation, const QString& error);
    void frameReady(int generation, int frame, const QImage& picture);
    void frameFailed(int generation, int frame, const QString& error);

private:
    class Worker;
    struct PendingLoad {
        int generation = 0;
        std::unique_ptr<Board> main;
        QString folder;
        QSize size;
        QString lyricType;
    };
    void poke();

    QThread thread_;
    std::mutex pendingMutex_;
    std::unique_ptr<PendingLoad> pending_;
    Worker* worker_ = nullptr;
    std::atomic<int> generation_{0};
    std::atomic<int> wanted_{-1};
    std::atomic<bool> busy_{false};
    std::atomic<bool> closing_{false};
};

}  // namespace kvm::preview

Q_DECLARE_METATYPE(kvm::preview::AlbumLayout)
