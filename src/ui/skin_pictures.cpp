#include "ui/skin_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/skin_palette.h"

namespace kvm::skin {

namespace {

constexpr int kMainTitleTop = 2;
constexpr int kMainTitleHeight = 60;
constexpr int kDialogTitleHeight = 37;
constexpr int kAccentLine = 2;

// Where each title button of the main window is drawn: inside its own cut
// rectangle and under the 32-pixel hot spot the layout lays over it.
struct TitleButton {
    int centreX;
    void (*glyph)(QPainter&, const QRect&, bool, bool);
    bool danger;
};
const TitleButton kMainButtons[] = {
    {772, paintStartGlyph, false},
    {805, paintRestoreGlyph, false},
    {838, paintFullScreenGlyph, false},
    {870, paintCloseGlyph, true},
};

QColor closeRed() { return QColor(0xe0, 0x43, 0x43); }

QImage canvas() {
    QImage image(kSkinWidth, kSkinHeight, QImage::Format_RGB32);
    image.fill(dialogBackground());
    return image;
}

// The title gradient with a faint top light and the orange rule at its foot.
void titleBand(QPainter& p, int top, int height) {
    paintTitleStrip(p, QRect(0, top, kSkinWidth, height));
    p.fillRect(QRect(0, top, kSkinWidth, 1), QColor(255, 255, 255, 55));
    p.fillRect(QRect(0, top + height - kAccentLine, kSkinWidth, kAccentLine), accent());
}

// Only the glyph: the palette's glyph painters fill a background for hover
// and pressed, which the skin draws itself with rounded corners.
void glyphOnly(QPainter& p, const TitleButton& b, QPoint centre) {
    b.glyph(p, QRect(centre - QPoint(18, 18), QSize(36, 36)), false, false);
}

void mainTitleButton(QPainter& p, const TitleButton& b, SkinState state) {
    const QRectF face(b.centreX - 14, kMainTitleTop + 17, 28, 26);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (state == SkinState::Hover) {
        p.setBrush(b.danger ? closeRed() : QColor(255, 255, 255, 56));
        p.drawRoundedRect(face, 5, 5);
    } else if (state == SkinState::Pressed) {
        p.setBrush(b.danger ? closeRed().darker(130) : QColor(0, 0, 0, 70));
        p.drawRoundedRect(face, 5, 5);
    }
    p.restore();
    // A pressed button's glyph sinks by a pixel.
    glyphOnly(p, b, QPoint(b.centreX, int(face.center().y()) + (state == SkinState::Pressed ? 1 : 0)));
}

void mainTitleLeft(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintProgramIcon(p, QRect(18, kMainTitleTop + 11, 36, 36));
    QFont name(QStringLiteral("微软雅黑"));
    name.setPixelSize(20);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRect(64, kMainTitleTop + 8, 260, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kalvimo2017"));
    QFont line(QStringLiteral("微软雅黑"));
    line.setPixelSize(13);
    p.setFont(line);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRect(65, kMainTitleTop + 33, 260, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("电子相册 · 照片 音乐 歌词"));
    p.restore();
}

void mainBottomStrip(QPainter& p) {
    const int top = kSkinHeight - 40;
    QLinearGradient g(0, top, 0, kSkinHeight);
    g.setColorAt(0, titleLight().darker(112));
    g.setColorAt(1, titleDark());
    p.fillRect(QRect(0, top, kSkinWidth, 40), g);
    p.fillRect(QRect(0, top, kSkinWidth, 1), QColor(255, 255, 255, 50));
    // Under the information column (cut from 860) the strip is a shade
    // lighter; the end piece 830 … 860 closes the middle part with a groove.
    p.fillRect(QRect(860, top + 1, kSkinWidth - 860, 39), QColor(255, 255, 255, 22));
    p.fillRect(QRect(857, top + 6, 1, 28), QColor(0, 0, 0, 70));
    p.fillRect(QRect(858, top + 6, 1, 28), QColor(255, 255, 255, 60));
}

}  // namespace

QImage mainSkin(SkinState state) {
    QImage image = canvas();
    QPainter p(&image);
    p.fillRect(QRect(0, 0, kSkinWidth, kMainTitleTop), titleLight());
    titleBand(p, kMainTitleTop, kMainTitleHeight);
    mainTitleLeft(p);
    for (const TitleButton& b : kMainButtons) mainTitleButton(p, b, state);
    mainBottomStrip(p);
    return image;
}

QImage dialogSkin(SkinState state) {
    QImage image = canvas();
    QPainter p(&image);
    titleBand(p, 0, kDialogTitleHeight);
    // The close button fills its whole cut rectangle above the orange rule.
    const QRect close(kSkinWidth - 42, 0, 42, kDialogTitleHeight - kAccentLine);
    if (state == SkinState::Hover) p.fillRect(close, closeRed());
    if (state == SkinState::Pressed) p.fillRect(close, closeRed().darker(130));
    glyphOnly(p, kMainButtons[3], close.center() + QPoint(1, state == SkinState::Pressed ? 2 : 1));
    QLinearGradient foot(0, kSkinHeight - 5, 0, kSkinHeight);
    foot.setColorAt(0, titleLight());
    foot.setColorAt(1, titleDark());
    p.fillRect(QRect(0, kSkinHeight - 5, kSkinWidth, 5), foot);
    return image;
}

}  // namespace kvm::skin
