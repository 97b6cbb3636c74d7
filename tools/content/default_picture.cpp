/*
 * Paints the default album picture in layers and stores it as a packaged JPEG. drawDefaultPicture
 * fills the kFrameWidth by kFrameHeight canvas with a diagonal gradient and a glow, scatters soft
 * lights and adds an inset double frame. drawTitle then paints a blurred shadow, the white title
 * and subtitle, side rules and a heart. writeDefaultPicture encodes the result at quality 90 and
 * wraps it kDefaultPictureDepth times into the program folder.
 */
#include "default_picture.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "content_files.h"
#include "effect.h"
#include "templates/layered_package.h"

namespace kvm::content {

namespace {

// A cheap soft blur: shrink and grow again with smooth scaling, twice.
QImage blurred(const QImage& image, int factor) {
    // Example: a 600x360 image with factor 6 goes to 100x60, then 50x30, back to 100x60 and
    // finally 600x360. Each smooth rescale averages neighbouring pixels, so the round trip softens
    // edges.
    QImage small = image.scaled(image.size() / factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    small = small.scaled(small.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void drawBackground(QPainter& p, const QRectF& r) {
    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0.0, QColor(255, 226, 206));
    sky.setColorAt(0.45, QColor(246, 190, 212));
    sky.setColorAt(1.0, QColor(176, 190, 240));
    p.fillRect(r, sky);
    // Daylight from above the title.
    QRadialGradient glow(QPointF(r.width() * 0.5, r.height() * 0.22), r.width() * 0.55);
    glow.setColorAt(0.0, QColor(255, 255, 246, 170));
    glow.setColorAt(1.0, QColor(255, 255, 246, 0));
    p.fillRect(r, glow);
}

void drawBokeh(QPainter& p, const QRectF& r) {
    // Dice gets the same argument on every call, and all draws below follow in a fixed order.
    Dice d(9);
    const std::vector<QColor> colours = {QColor(255, 255, 255), QColor(255, 236, 200), QColor(255, 200, 222), QColor(220, 210, 255)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        // When d.chance(0.3) holds, the light is large, with a radius from 70 to 170; otherwise
        // the radius is from 12 to 60.
        const double radius = d.chance(0.3) ? d.uniform(70, 170) : d.uniform(12, 60);
        // Lights gather along the top and bottom, leaving the title band calm.
        const double y = d.chance(0.5) ? d.uniform(-60, r.height() * 0.33) : d.uniform(r.height() * 0.7, r.height() + 60);
        // Centres may fall up to 60 pixels outside the canvas, so some lights are cut by the edge.
        const QPointF c(d.uniform(-60, r.width() + 60), y);
        const QColor colour = d.pick(colours);
        const double a = d.uniform(0.12, 0.38);
        QRadialGradient g(c, radius);
        // Alpha grows from 0.6a at the centre to a at 0.93 of the radius, then drops to zero at
        // the rim, giving each light a brighter ring.
        g.setColorAt(0.0, withAlpha(colour, a * 0.6));
        g.setColorAt(0.8, withAlpha(colour, a * 0.8));
        g.setColorAt(0.93, withAlpha(colour, a));
        g.setColorAt(1.0, withAlpha(colour, 0));
        p.setBrush(g);
        p.drawEllipse(c, radius, radius);
    }
}

void drawTitle(QImage& canvas) {
    const QString title = QStringLiteral("我的电子相册");
    const QString subtitle = QStringLiteral("M Y   P H O T O   A L B U M");
    QFont big(QStringLiteral("黑体"));
    big.setPixelSize(150);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 18);
    big.setBold(true);
    QFont small(QStringLiteral("黑体"));
    small.setPixelSize(38);
    const QRectF r(QPointF(0, 0), canvas.size());
    // The title band starts at 36% of the height and is 190 pixels tall; the subtitle box sits 34
    // pixels below it.
    const QRectF titleBox(0, r.height() * 0.36, r.width(), 190);
    const QRectF subtitleBox(0, titleBox.bottom() + 34, r.width(), 56);

    // A soft rose shadow under the letters lifts them off the light background.
    QImage shadow(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter s(&shadow);
        s.setRenderHint(QPainter::TextAntialiasing);
        s.setPen(QColor(130, 46, 96, 200));
        s.setFont(big);
        // The shadow text is drawn 8 pixels lower for the title and 4 for the subtitle, then
        // blurred with factor 6 and laid under the white text.
        s.drawText(titleBox.translated(0, 8), Qt::AlignCenter, title);
        s.setFont(small);
        s.drawText(subtitleBox.translated(0, 4), Qt::AlignCenter, subtitle);
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(0, 0, blurred(shadow, 6));
    p.setPen(Qt::white);
    p.setFont(big);
    p.drawText(titleBox, Qt::AlignCenter, title);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(subtitleBox, Qt::AlignCenter, subtitle);

    // Fine rules either side of the subtitle, with a small heart between title and subtitle.
    const double textWidth = QFontMetricsF(small).horizontalAdvance(subtitle);
    const double y = subtitleBox.center().y();
    const double cx = r.width() / 2;
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    // Each rule is 150 pixels long and stops 40 pixels short of the subtitle text, so its position
    // follows the measured text width.
    p.drawLine(QPointF(cx - textWidth / 2 - 190, y), QPointF(cx - textWidth / 2 - 40, y));
    p.drawLine(QPointF(cx + textWidth / 2 + 40, y), QPointF(cx + textWidth / 2 + 190, y));
    QPainterPath heart;
    // The heart is centred in the 34-pixel gap between title and subtitle, 2 pixels lower. Two
    // mirrored cubic curves meet at its top dip and its bottom point.
    const double hy = (titleBox.bottom() + subtitleBox.top()) / 2 + 2;
    heart.moveTo(cx, hy + 13);
    heart.cubicTo(cx - 24, hy - 3, cx - 13, hy - 21, cx, hy - 7);
    heart.cubicTo(cx + 13, hy - 21, cx + 24, hy - 3, cx, hy + 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawPath(heart);
}

}  // namespace

QImage drawDefaultPicture() {
    // The canvas starts uninitialised, but drawBackground fills every pixel with opaque colour
    // first.
    QImage canvas(kFrameWidth, kFrameHeight, QImage::Format_ARGB32_Premultiplied);
    const QRectF r(0, 0, kFrameWidth, kFrameHeight);
    {
        // This painter is closed before drawTitle opens its own on the same canvas, since an image
        // takes only one active painter at a time.
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        drawBackground(p, r);
        drawBokeh(p, r);
        // A thin inset frame, like the mount of a printed photo.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 150), 3));
        p.drawRoundedRect(r.adjusted(56, 56, -56, -56), 18, 18);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
        p.drawRoundedRect(r.adjusted(70, 70, -70, -70), 12, 12);
    }
    drawTitle(canvas);
    // Converting to RGB32 drops the alpha channel used while painting.
    return canvas.convertToFormat(QImage::Format_RGB32);
}

bool writeDefaultPicture(const QString& programDir, QString* error) {
    const QByteArray jpeg = jpegBytes(drawDefaultPicture(), 90);
    // An empty encode result means failure and stops before anything is written.
    if (jpeg.isEmpty()) {
        *error = QStringLiteral("JPEG encoding of the default picture failed");
        return false;
    }
    return writePackage(QDir(programDir).filePath(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar")), jpeg,
                        package::kDefaultPictureDepth, error);
}

}  // namespace kvm::content
