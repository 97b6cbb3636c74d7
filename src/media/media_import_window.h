#pragma once

#include <QStringList>
#include <functional>

#include "ui/skin_dialog.h"
#include "media/media_import_result.h"

class QProgressBar;

namespace kvm {

// The modal progress window of a music or lyric import. Its first timer tick
// runs the whole import; the window only moves its bar.
class MediaImportWindow : public SkinDialog {
    Q_OBJECT
public:
    using Progress = std::function<void(int position, int maximum)>;
    using Pump = std::function<void()>;

    // Shows the window modally and imports `files` in it.
    audio::MediaImportResult runImport(const QStringList& files);

    // The pause with the full bar before the window closes; tests shorten it.
    int closingPauseMs = 1000;

    // The window stays until its import is done.
    void closeCommand() override;

protected:
    MediaImportWindow(const QString& className, const QString& caption, const QString& status,
                      const QString& barName, QWidget* parent);
    virtual audio::MediaImportResult importFiles(const QStringList& files, const Progress& progress,
                                                 const Pump& pump) = 0;

private:
    void importTick();

    QProgressBar* bar_;
    QStringList files_;
    audio::MediaImportResult result_;
    bool running_ = false;
};

}  // namespace kvm
