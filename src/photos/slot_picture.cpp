#include "photos/slot_picture.h"

#include <QPainter>

namespace kvm::photos {

QImage drawSlotPicture(const QImage& upright, const CropPlan& plan) {
    QImage canvas(plan.canvas, QImage::Format_RGB32);
    if (canvas.isNull() || upright.isNull()) return {};
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double fx = double(plan.drawn.width()) / upright.width();
    const double fy = double(plan.drawn.height()) / upright.height();
    if (upright.size() == plan.drawn) {
        p.drawImage(plan.origin, upright);
    } else if (fx >= 0.5 && fy >= 0.5) {
        // The DCT-scaled decode leaves at most a modest reduction (or an
        // enlargement of a small photo), which bilinear sampling straight
        // onto the canvas does well.
        p.drawImage(QRect(plan.origin, plan.drawn), upright);
    } else {
        // A strong reduction averages areas, as sampling would alias; the
        // drawn picture is then smaller than the decoded one anyway.
        p.drawImage(plan.origin, upright.scaled(plan.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return canvas;
}

}  // namespace kvm::photos
