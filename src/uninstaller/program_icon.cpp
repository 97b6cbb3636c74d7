/*
 * Paints the icon with the skin painter on a transparent square. writeProgramIcon converts it to
 * plain ARGB, stores the program folder under the text key that isOurIcon reads, and saves it as
 * PNG.
 */
#include "uninstaller/program_icon.h"

#include <QImageWriter>
#include <QPainter>

#include "ui/skin_palette.h"
#include "uninstaller/removal.h"

namespace kvm::uninstall {

QImage programIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    skin::paintProgramIcon(p, image.rect());
    p.end();
    return image;
}

bool writeProgramIcon(int size, const QString& outPath, const QString& programFolder) {
    // Sizes outside 16 to 1024 pixels are refused.
    if (size < 16 || size > 1024) return false;
    QImage image = programIcon(size).convertToFormat(QImage::Format_ARGB32);
    image.setText(iconFolderKey(), programFolder);
    QImageWriter writer(outPath, "png");
    return writer.write(image);
}

}  // namespace kvm::uninstall
