/*
 * Shows a downscaled preview of one album photo with a crop frame kept in photo pixels, and lets
 * the user move and scale that frame before re-cropping the slot picture. Dragging, the wheel and
 * the slider all end in CropView::setFrame, which forces the slot's proportions and the photo's
 * bounds and then emits frameChanged. The dialog answers frameChanged in showFrame, which moves
 * the slider under the updating_ flag so the slider's own signal does not scale the frame again.
 * load must succeed before exec; confirm hands the final frame to applyChosenCrop and reports
 * through the cropped or message callbacks.
 */
#include "photos/photo_crop_dialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>
#include <cmath>

#include "core/board.h"
#include "photos/chosen_crop.h"
#include "photos/jpeg_photo.h"
#include "album/photo_columns.h"
#include "core/native_path.h"

namespace kvm::photos {

namespace {

constexpr int kViewWidth = 660, kViewHeight = 400;
// The slider runs from kMinFrameScale × 100 up to 100, so the smallest frame the slider can reach
// is the same one the crop geometry allows.
constexpr int kSliderSteps = 100;  // slider value = frame scale in percent
const QString kNoneSelected = QStringLiteral("没有选中相片文件！");

}  // namespace

CropView::CropView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image_jiancai"));
    setMouseTracking(false);
    setCursor(Qt::SizeAllCursor);
}

// frame_ is emptied first so the equality check in setFrame cannot skip: frameChanged is emitted
// for every new photo, even when its frame equals the previous photo's.
void CropView::setPhoto(const QImage& preview, QSize photo, QSize aspect, QRect frame) {
    preview_ = preview;
    photo_ = photo;
    aspect_ = aspect;
    frame_ = QRect();
    dragging_ = false;
    setFrame(frame);
    update();
}

// The equality check is what stops a frameChanged → slider → setScale → setFrame round trip from
// emitting twice for the same frame.
void CropView::setFrame(QRect frame) {
    // Whatever comes in leaves with the slot's proportions, inside the photo.
    if (!frameFits(frame, photo_, aspect_))
        frame = frameAround(photo_, aspect_, frameScale(frame, photo_, aspect_), QRectF(frame).center());
    if (frame == frame_) return;
    frame_ = frame;
    update();
    emit frameChanged(frame_);
}

void CropView::setScale(double scale) {
    setFrame(frameAround(photo_, aspect_, scale, QRectF(frame_).center()));
}

double CropView::scale() const { return frameScale(frame_, photo_, aspect_); }

PhotoView CropView::photoView() const { return fitPhoto(photo_, size()); }

void CropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(64, 64, 64));
    if (preview_.isNull()) return;
    const PhotoView v = photoView();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(v.picture, preview_);
    const QRectF f = toView(v, frame_);
    // The part that is cut away is dimmed.
    QPainterPath outside;
    outside.addRect(v.picture);
    QPainterPath inside;
    inside.addRect(f);
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 0), 3));
    // The frame is outlined twice, 3 px black under 1 px white, so the edge shows over both light
    // and dark photos.
    p.drawRect(f.adjusted(0, 0, -1, -1));
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.drawRect(f.adjusted(0, 0, -1, -1));
    // Thirds lines help placing faces and horizons.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1, Qt::DashLine));
    for (int i = 1; i < 3; ++i) {
        // For i = 1 and 2, this gives lines at one third and two thirds of the frame's width and
        // height, in view coordinates.
        const double x = f.x() + f.width() * i / 3, y = f.y() + f.height() * i / 3;
        p.drawLine(QPointF(x, f.top()), QPointF(x, f.bottom()));
        p.drawLine(QPointF(f.left(), y), QPointF(f.right(), y));
    }
}

void CropView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || preview_.isNull()) return;
    const PhotoView v = photoView();
    // A press outside the frame first moves the frame by the offset from its centre to the pressed
    // point. The drag below then starts from that moved frame, so press-and-drag continues
    // smoothly.
    if (!toView(v, frame_).contains(e->position())) {
        const QPoint at = toPhoto(v, e->position());
        setFrame(movedFrame(frame_, at - frame_.center(), photo_));
    }
    dragging_ = true;
    dragStart_ = e->position();
    dragFrame_ = frame_;
}

void CropView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    // Measured from the press, so rounding never adds up over a long drag.
    setFrame(movedFrame(dragFrame_, toPhotoDelta(photoView(), e->position() - dragStart_), photo_));
}

void CropView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
}

void CropView::wheelEvent(QWheelEvent* e) {
    if (preview_.isNull()) return;
    // One notch (120) scales by a tenth; touchpads send smaller steps.
    wheelRest_ += e->angleDelta().y();
    // Integer division truncates toward zero, so the remainder keeps its sign. For example, two
    // touchpad steps of 60 make 120, which is one notch and scales by 1.1. A rest of −150 gives −1
    // notch (scale ÷ 1.1) and keeps −30 for the next event.
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0) setScale(scale() * std::pow(1.1, notches));
    e->accept();
}

PhotoCropDialog::PhotoCropDialog(Board& main, const WorkPaths& paths, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm_xiangpian_jiancai"), QStringLiteral("相片剪裁"), QSize(700, 560), parent),
      main_(main),
      paths_(paths) {
    auto* hint = new QLabel(QStringLiteral("拖动方框选择相片中放进模板的部分，用鼠标滚轮或下面的滑块改变方框大小。"), this);
    hint->setGeometry(20, 40, 660, 22);
    view_ = new CropView(this);
    view_->setGeometry(20, 66, kViewWidth, kViewHeight);

    auto* sizeLabel = new QLabel(QStringLiteral("方框大小"), this);
    sizeLabel->setGeometry(20, 478, 70, 24);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("TrackBar_jiancai"));
    slider_->setRange(int(kMinFrameScale * kSliderSteps), kSliderSteps);
    slider_->setGeometry(90, 478, 590, 24);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("Label_jiancai_quyu"));
    info_->setGeometry(20, 520, 430, 24);

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setGeometry(460, 516, 100, 30);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setGeometry(580, 516, 100, 30);

    connect(view_, &CropView::frameChanged, this, &PhotoCropDialog::showFrame);
    // While showFrame is setting the slider, updating_ is true and the value is ignored. Otherwise
    // the rounded percent would rescale a frame the view has just chosen.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!updating_) view_->setScale(double(value) / kSliderSteps);
    });
    connect(ok_, &QPushButton::clicked, this, &PhotoCropDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeCommand(); });
}

void PhotoCropDialog::showFrame(QRect frame) {
    updating_ = true;
    // The view's scale is rounded to a whole percent, e.g. 0.734 → 73; only the slider shows this
    // rounding, not the frame.
    slider_->setValue(int(std::lround(view_->scale() * kSliderSteps)));
    updating_ = false;
    const QSize photo = view_->photoSize();
    info_->setText(QStringLiteral("剪裁区域：从 (%1, %2) 起 %3 × %4，相片 %5 × %6")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(photo.width())
                       .arg(photo.height()));
}

// Each failure returns before row_ and applied_ change, so a failed load leaves the dialog as it
// was.
bool PhotoCropDialog::load(int row, QString* error) {
    const Table& photos = main_.table(kPhotoTable);
    if (row < 0 || row >= photos.count()) {
        *error = kNoneSelected;
        return false;
    }
    const QString file = photos.cell(row, kPath);
    const QString name = readableFileName(file);
    const QSize photo = photoSizeOf(photos, row);
    QByteArray bytes;
    PhotoHeader header;
    QString why;
    if (!readFileBytes(file, &bytes, &why) || !readJpegHeader(bytes, &header, &why)) {
        *error = QStringLiteral("无法打开相片“%1”：%2").arg(name, why);
        return false;
    }
    // The stored size and the file's upright size must match; otherwise the frame, which is in the
    // stored photo's pixels, would point at the wrong area.
    if (header.upright != photo) {
        *error = QStringLiteral("相片“%1”在添加之后已经改变，无法剪裁。").arg(name);
        return false;
    }
    const QSize shown = fitPhoto(photo, QSize(kViewWidth, kViewHeight)).picture.size().toSize();
    // The preview is decoded at the size it is shown, but never larger than the photo itself.
    const QImage preview = decodeJpeg(bytes, header, shown.boundedTo(photo), &why);
    if (preview.isNull()) {
        *error = QStringLiteral("无法打开相片“%1”：%2").arg(name, why);
        return false;
    }
    const CropSettings s = settings();
    const QSize aspect = slotPictureSize(photos, row, s);
    // A frame kept in the table from an earlier crop wins; only without one is the automatic frame
    // computed.
    std::optional<QRect> frame = chosenFrame(photos, row, s);
    if (!frame) frame = automaticCropFrame(photos, row, s, &why);
    if (!frame) {
        *error = why;
        return false;
    }
    row_ = row;
    applied_ = false;
    view_->setPhoto(preview, photo, aspect, *frame);
    showFrame(view_->frame());
    return true;
}

// applied_ was reset by load and is set only by confirm, so closing or "取消" makes this return
// false.
bool PhotoCropDialog::edit(int row) {
    QString error;
    if (!load(row, &error)) {
        if (message) message(error);
        return false;
    }
    exec();
    return applied_;
}

void PhotoCropDialog::confirm() {
    QString error;
    applied_ = applyChosenCrop(main_, paths_, row_, view_->frame(), settings(), &error);
    // The dialog is closed before the callbacks run, so a message box opened by message does not
    // stack over the crop dialog.
    closeDialog();
    if (applied_) {
        if (cropped) cropped(row_);
    } else if (message) {
        message(error);
    }
}

void runPhotoCrop(Board& main, int selectedRow, PhotoCropDialog& dialog,
                  const std::function<void(const QString&)>& message) {
    // findTable is checked here, so a board without a photo table gets the same message as having
    // no selection.
    const Table* photos = main.findTable(kPhotoTable);
    if (!photos || selectedRow < 0 || selectedRow >= photos->count()) {
        message(kNoneSelected);
        return;
    }
    dialog.edit(selectedRow);
}

}  // namespace kvm::photos
