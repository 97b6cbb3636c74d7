#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <functional>
#include <memory>

#include "ui/skin_dialog.h"
#include "photos/template_preview.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace kvm {

class TemplatePlayer;
class WorkPaths;

// "相片使用效果预览" (`TForm34`): plays the template instance that holds one
// photo, then the ending template, frame by frame in an 800 x 450 area.
// It works on copies in its own preview folder, which exists only while the
// window is open; nothing of the album changes.
class TemplatePreviewWindow : public SkinDialog {
    Q_OBJECT
public:
    enum class Stage { Idle, SettingUp, LoadingInstance, Instance, LoadingEnding, Ending, Finished };

    TemplatePreviewWindow(Board& main, const WorkPaths& paths, QWidget* parent = nullptr);
    ~TemplatePreviewWindow() override;

    // The preview command for the photo in album row `selectedRow` (-1 when
    // none is selected): says why when there is nothing to preview,
    // otherwise opens the window (modal, without blocking the caller) and
    // sets up and plays the preview from the event loop. True when opened.
    bool runCommand(int selectedRow);

    // "播放": plays the instance from the opening picture, then the ending.
    void play();
    // "停止": leaves whatever the preview is doing.
    void stop();
    // "返回" and every other way of closing: stop, remove the preview folder.
    void closeCommand() override;

    Stage stage() const { return stage_; }
    const photos::preview::PhotoFacts& facts() const { return facts_; }
    // The frame in the preview area (null while nothing is shown).
    QImage shownFrame() const;
    bool frameVisible() const;
    int frameCounter() const;

    // Where messages for the user go (the main window's message box).
    std::function<void(const QString&)> message;
    // Longest wait for a movie's pictures.
    int loadTimeoutMs = 15000;

private:
    void setUpTick();
    void tick();
    bool loadMovie(const QString& path);
    void showFrame();
    void finishInstance();
    void abandon(const QString& text);
    void say(const QString& text);

    Board& main_;
    const WorkPaths& paths_;
    std::unique_ptr<TemplatePlayer> player_;
    photos::preview::PhotoFacts facts_;
    Stage stage_ = Stage::Idle;
    QElapsedTimer loadClock_;
    QElapsedTimer playClock_;  // since the first frame of the playing movie was due
    int playStart_ = 0;
    QImage composite_;

    QWidget* area_;
    QLabel* image_;
    QLineEdit* name_;
    QLineEdit* orientation_;
    QLineEdit* type_;
    QLineEdit* number_;
    QLineEdit* size_;
    QTimer* setUpTimer_;
    QTimer* stepTimer_;
};

}  // namespace kvm
