#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

#include "photos/crop_geometry.h"
#include "photos/crop_frame.h"
#include "ui/skin_dialog.h"

class QLabel;
class QPushButton;
class QSlider;

namespace kvm {
class WorkPaths;
}

namespace kvm::photos {

// The photo with the crop frame over it. Dragging moves the frame (a press
// outside it first brings the frame there), the wheel scales it; the frame
// keeps its proportions and stays inside the photo.
class CropView : public QWidget {
    Q_OBJECT
public:
    explicit CropView(QWidget* parent = nullptr);

    // `preview` is the photo at any size; `photo` its size in photo pixels.
    void setPhoto(const QImage& preview, QSize photo, QSize aspect, QRect frame);
    QRect frame() const { return frame_; }
    void setFrame(QRect frame);
    // Scales the frame about its centre; `scale` is its part of the largest frame.
    void setScale(double scale);
    double scale() const;
    QSize photoSize() const { return photo_; }
    QSize aspect() const { return aspect_; }
    // Where the photo and the frame are drawn, in this widget's pixels.
    PhotoView photoView() const;
    QRectF frameInView() const { return toView(photoView(), frame_); }

signals:
    void frameChanged(QRect frame);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    QImage preview_;
    QSize photo_;
    QSize aspect_;
    QRect frame_;
    bool dragging_ = false;
    QPointF dragStart_;
    QRect dragFrame_;
    int wheelRest_ = 0;
};

// "相片剪裁": the selected photo with the frame of its slot. "确定" re-crops
// the slot picture from the frame and redraws the tile; "取消" and the close
// button change nothing.
class PhotoCropDialog : public SkinDialog {
    Q_OBJECT
public:
    PhotoCropDialog(Board& main, const WorkPaths& paths, QWidget* parent = nullptr);

    // The crop choices of the other-settings dialog (whole-frame slots).
    std::function<CropSettings()> cropSettings;
    // Problems for the user; the message box in the program.
    std::function<void(const QString&)> message;
    // After "确定" has re-cropped photo row `row`.
    std::function<void(int row)> cropped;

    // Shows photo row `row` with its kept frame, or the automatic one; false
    // with a message when the photo cannot be shown.
    bool load(int row, QString* error);
    // load(), then the dialog modally; true when "确定" re-cropped the photo.
    bool edit(int row);
    // "确定": re-crops and closes; a failure is reported and the album stays.
    void confirm();

    int row() const { return row_; }
    CropView* view() const { return view_; }
    QSlider* slider() const { return slider_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void showFrame(QRect frame);
    CropSettings settings() const { return cropSettings ? cropSettings() : CropSettings{}; }

    Board& main_;
    const WorkPaths& paths_;
    int row_ = -1;
    bool applied_ = false;
    bool updating_ = false;
    CropView* view_;
    QSlider* slider_;
    QLabel* info_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The "相片剪裁" command: "没有选中相片文件！" when no photo is selected
// (`selectedRow` < 0, which is also the case without photos); otherwise
// the dialog for that photo.
void runPhotoCrop(Board& main, int selectedRow, PhotoCropDialog& dialog,
                  const std::function<void(const QString&)>& message);

}  // namespace kvm::photos
