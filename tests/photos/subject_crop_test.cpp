// The automatic crop by subject on photographs of people (the face photos
// dlib's Debian package ships, with the face boxes its files give): the
// slot keeps the faces the corner crop cut, at the same size.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "photos/chosen_crop.h"
#include "photos/crop_frame.h"
#include "photos/crop_geometry.h"
#include "photos/photo_fixtures.h"
#include "photos/subject_crop.h"
#include "test_support.h"

namespace kvm::photos {

namespace {

const QString kFaces = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces/");
const QString kNature = QStringLiteral("/usr/share/backgrounds/mate/nature/");

QImage load(const QString& path) {
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << "missing " << path.toStdString() << " (scripts/install-deps.sh installs it)";
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return bytes;
}

QRect scaled(QRect r, double f, QPoint offset = {}) {
    return QRect(int(r.x() * f) + offset.x(), int(r.y() * f) + offset.y(), int(r.width() * f), int(r.height() * f));
}

struct Photo {
    const char* what;
    QByteArray jpeg;
    QSize upright;
    std::vector<QRect> faces;  // upright photo pixels
    QSize slot;                // 0 x 0: whole frame
};

// A close-up portrait: the face low in a tall photo. The top-left crop of a
// whole-frame slot ends at the chin.
Photo portrait() {
    const QImage image = load(kFaces + QStringLiteral("Tom_Cruise_avp_2014_4.jpg")).scaled(1130, 1600);
    return {"portrait in a whole-frame slot", jpegOf(image), image.size(), {scaled(QRect(90, 300, 370, 380), 2)}, {0, 0}};
}

// The same portrait stored on its side with EXIF orientation 6.
Photo turnedPortrait() {
    Photo p = portrait();
    p.what = "EXIF-turned portrait";
    const QImage stored = QImage::fromData(p.jpeg).transformed(QTransform().rotate(-90));
    p.jpeg = test::withExifIfdOffset(jpegOf(stored), 8);
    return p;
}

// Two people photographed low in a 4:3 landscape photo, in a 16:9 slot.
Photo coupleLow() {
    const QImage source = load(kFaces + QStringLiteral("2008_002506.jpg"));
    QImage image(1200, 900, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, 0, 900);
    sky.setColorAt(0, QColor(120, 160, 220));
    sky.setColorAt(1, QColor(200, 215, 235));
    QPainter p(&image);
    p.fillRect(image.rect(), sky);
    // Both faces of the left pair (x 100 ... 325, faces at rows 65 ... 187),
    // twice as large, at the bottom.
    const QRect piece(100, 40, 225, 200);
    const QPoint at(400, 900 - 400);
    p.drawImage(QRect(at, piece.size() * 2), source, piece);
    p.end();
    const QPoint offset = at - piece.topLeft() * 2;
    return {"couple low in the frame",
            jpegOf(image),
            image.size(),
            {scaled(QRect(125, 65, 90, 91), 2, offset), scaled(QRect(224, 95, 91, 91), 2, offset)},
            {1920, 1080}};
}

// A group in a band across the photo, in a wide strip.
Photo groupWide() {
    const QImage image = load(kFaces + QStringLiteral("2008_007676.jpg")).scaled(1500, 1002);
    const QRect boxes[] = {{226, 62, 37, 37},  {194, 113, 44, 44}, {262, 130, 37, 37}, {366, 134, 37, 37},
                           {314, 122, 37, 37}, {107, 141, 52, 53}, {137, 84, 44, 44}};
    Photo p{"group in a wide slot", jpegOf(image), image.size(), {}, {1920, 600}};
    for (const QRect& b : boxes) p.faces.push_back(scaled(b, 3));
    return p;
}

// A landscape without people.
Photo landscape() {
    const QImage image = load(kNature + QStringLiteral("LadyBird.jpg"));
    return {"landscape with no people", jpegOf(image), image.size(), {}, {800, 800}};
}

}  // namespace

TEST(SubjectCropTest, SlotsKeepTheFacesAtTheSlotSize) {
    for (const Photo& photo : {portrait(), turnedPortrait(), coupleLow(), groupWide(), landscape()}) {
        SCOPED_TRACE(photo.what);
        CropSettings settings;
        const QSize aspect = cropPlan(photo.upright, photo.slot, settings).canvas;
        const QRect corner = automaticFrame(photo.upright, aspect);
        // The corner crop cuts a face in every photo of people here.
        bool cornerCuts = false;
        for (const QRect& f : photo.faces) cornerCuts = cornerCuts || !corner.contains(f);
        EXPECT_EQ(cornerCuts, !photo.faces.empty());

        settings.bySubject = true;
        QString error;
        int faces = -1;
        const std::optional<QRect> frame = automaticCropFrame(photo.jpeg, photo.slot, settings, &error, &faces);
        ASSERT_TRUE(frame) << error.toStdString();
        EXPECT_EQ(frame->size(), largestFrame(photo.upright, aspect));
        EXPECT_TRUE(frameFits(*frame, photo.upright, aspect));
        for (const QRect& f : photo.faces)
            EXPECT_TRUE(frame->contains(f)) << "face " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
                                            << " outside " << frame->x() << "," << frame->y() << " " << frame->width()
                                            << "x" << frame->height();
        if (photo.faces.empty()) EXPECT_EQ(faces, 0);
        else EXPECT_GT(faces, 0);

        // The same photo gives the same frame.
        EXPECT_EQ(automaticCropFrame(photo.jpeg, photo.slot, settings, &error), frame);
    }
}

// A search over its time is not used: the photo is placed by its detail,
// and the caller is told so for the log.
TEST(SubjectCropTest, ASearchOverItsTimeIsNotUsed) {
    const Photo photo = portrait();
    const CropPlan plan = cropPlan(photo.upright, {0, 0}, CropSettings{});
    const QImage decoded = QImage::fromData(photo.jpeg).convertToFormat(QImage::Format_RGB32);
    const SubjectPlace inTime = placeBySubject(decoded, plan);
    EXPECT_FALSE(inTime.tooLong);
    EXPECT_GT(inTime.faces, 0);
    const SubjectPlace late = placeBySubject(decoded, plan, 0.0);
    EXPECT_TRUE(late.tooLong);
    EXPECT_EQ(late.faces, 0);
    EXPECT_TRUE(faceSearchTooLongNote(QStringLiteral("a.jpg")).contains(QStringLiteral("a.jpg")));
}

}  // namespace kvm::photos
