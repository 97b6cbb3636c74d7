/*
 * Checks that a chosen crop frame, given in upright photo pixels, redraws one photo's slot picture
 * and tile and is kept as x,y,width,height text in its kChosenCrop cell. It also drives the crop
 * dialog with synthetic mouse and wheel events. The fixture imports three photos into a fresh
 * program folder that holds two one-slot templates, and each test finds the rows by name. Refused
 * frames, rows or changed source files must leave every album file byte for byte as it was.
 */
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/chosen_crop.h"
#include "photos/crop_frame.h"
#include "album/photo_columns.h"
#include "photos/photo_crop_dialog.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

using namespace photos;

namespace {

// The decoder is picked from the bytes, not from the file suffix.
QImage readPicture(const QString& path) {
    QImageReader r(path);
    r.setDecideFormatFromContent(true);
    return r.read();
}

// A missing or unreadable file gives an empty array, so albumFiles can still compare it instead of
// failing.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A photo of four coloured quarters, so a crop shows which part it took.
const QColor kTopLeft(220, 30, 30), kTopRight(30, 200, 30), kBottomLeft(30, 30, 220), kBottomRight(230, 220, 20);
// For an odd size the right and bottom quarters take the extra pixel, because their sizes are what
// remains after halving.
QByteArray quarters(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    const int w = size.width() / 2, h = size.height() / 2;
    QPainter p(&img);
    p.fillRect(0, 0, w, h, kTopLeft);
    p.fillRect(w, 0, size.width() - w, h, kTopRight);
    p.fillRect(0, h, w, size.height() - h, kBottomLeft);
    p.fillRect(w, h, size.width() - w, size.height() - h, kBottomRight);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 95);
    return bytes;
}

// Saving as JPEG at quality 95 shifts colours slightly, so each channel may be off by up to 39.
// Every pair of quarter colours differs by far more than that in some channel.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

}  // namespace

// An album of a 1600 x 1200 quartered photo in a whole-frame slot (1920 x
// 1080), a second photo in a whole-frame slot and a turned photo (EXIF 6)
// in a 600 x 900 slot.
class ChosenCropTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    WorkPaths paths{pf.path()};
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    RandomDraws draws{3};

    // When fewer than all three photos were added, the ASSERT ends the test and prints the
    // import's message.
    void SetUp() override {
        defineMainBoard(main);
        defineAddPhotosBoard(window);
        // The |0| x |0| slot of a.rar is the whole-frame slot the landscape photos take, which is
        // 1920 x 1080 in the first test. The turned photo is upright portrait and takes the 600 x
        // 900 slot of b.rar.
        addTemplate(QStringLiteral("a.rar"), QStringLiteral("|heng|"), QStringLiteral("|0|"), QStringLiteral("|0|"));
        addTemplate(QStringLiteral("b.rar"), QStringLiteral("|shu|"), QStringLiteral("|600|"), QStringLiteral("|900|"));
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{}", 23));
        library::load(main, paths);
        const QStringList files{photo(QStringLiteral("q.jpg"), quarters({1600, 1200})),
                                photo(QStringLiteral("other.jpg"), test::makeJpeg({800, 600})),
                                photo(QStringLiteral("turned.jpg"), test::makeJpeg({1200, 800}, test::JpegKind::Baseline, 6,
                                                                                  kTopLeft, kBottomLeft))};
        const ImportResult r = PhotoImport(main, window, paths, draws, CropSettings{}).run(files);
        ASSERT_EQ(r.added, 3) << r.message().toStdString();
        // Import order is not assumed: each row is found by its kName cell, which holds the file
        // name without its suffix.
        for (int i = 0; i < 3; ++i)
            if (photos().cell(i, kName) == QLatin1String("q")) quartered = i;
            else if (photos().cell(i, kName) == QLatin1String("turned")) turned = i;
            else other = i;
    }
    void addTemplate(const QString& name, const QString& szhz, const QString& w, const QString& h) {
        TemplateDescription d;
        d.type = name;
        d.slotCount = QStringLiteral("1");
        d.widths = w;
        d.heights = h;
        d.orientations = szhz;
        d.pictureNames = QStringLiteral("|picture_1|");
        d.frameCount = QStringLiteral("120");
        pf.write(library::kDescriptionFolder + QLatin1Char('/') + name, package::wrap(d.toIniText().toUtf8(), 23));
        pf.write(library::kMovieFolder + QLatin1Char('/') + name, package::wrap("{}", 23));
    }
    QString photo(const QString& name, const QByteArray& bytes) {
        const QString path = pf.path(QStringLiteral("in/") + name);
        test::writeFile(path, bytes);
        return path;
    }
    Table& photos() { return main.table(kPhotoTable); }
    QString slot(int row) { return slotPicturePath(photos(), row, paths); }
    QString tile(int row) { return pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(row + 1)); }
    // Every working file of the album, to see that nothing else changed.
    QList<QByteArray> albumFiles() {
        QList<QByteArray> all;
        // Each row adds its slot then its tile, so entry 2r belongs to row r's slot and entry 2r +
        // 1 to its tile.
        for (int r = 0; r < photos().count(); ++r) all << fileBytes(slot(r)) << fileBytes(tile(r));
        return all;
    }
    int quartered = -1, other = -1, turned = -1;
};

TEST_F(ChosenCropTest, TheSlotPictureIsDrawnFromTheChosenFrame) {
    EXPECT_EQ(slotPictureSize(photos(), quartered, {}), QSize(1920, 1080));
    EXPECT_EQ(chosenFrame(photos(), quartered, {}), std::nullopt);
    // The other photo's files are read first so the end of the test can show that the crop touched
    // one row only.
    const QByteArray otherSlot = fileBytes(slot(other)), otherTile = fileBytes(tile(other));
    const QByteArray oldTile = fileBytes(tile(quartered));

    // Straddling the middle: each quarter of the frame shows its own colour,
    // the middle of the photo (800, 600) lands at (960, 540) of the picture.
    QString error;
    // The 640 x 360 frame has the slot's 16 : 9 shape and is centred on (800, 600). Scaling by
    // 1920 / 640 = 3 puts that point at ((800 - 480) * 3, (600 - 420) * 3).
    ASSERT_TRUE(applyChosenCrop(main, paths, quartered, QRect(480, 420, 640, 360), {}, &error)) << error.toStdString();
    QImage crop = readPicture(slot(quartered));
    ASSERT_EQ(crop.size(), QSize(1920, 1080));
    struct Probe {
        QPoint at;
        QColor colour;
    };
    // Probes sit 30 picture pixels (10 photo pixels) either side of the middle and near each
    // corner, so a shifted or mis-scaled crop shows a wrong quarter somewhere.
    for (const Probe& p : {Probe{{20, 20}, kTopLeft}, Probe{{930, 510}, kTopLeft}, Probe{{990, 510}, kTopRight},
                           Probe{{1900, 20}, kTopRight}, Probe{{930, 570}, kBottomLeft}, Probe{{20, 1060}, kBottomLeft},
                           Probe{{990, 570}, kBottomRight}, Probe{{1900, 1060}, kBottomRight}})
        EXPECT_TRUE(near(crop.pixelColor(p.at), p.colour))
            << p.at.x() << "," << p.at.y() << " is " << crop.pixelColor(p.at).name().toStdString();
    EXPECT_EQ(photos().cell(quartered, kChosenCrop), QStringLiteral("480,420,640,360"));
    EXPECT_EQ(chosenFrame(photos(), quartered, {}), QRect(480, 420, 640, 360));

    // Inside one quarter: the picture and the tile show only that colour.
    ASSERT_TRUE(applyChosenCrop(main, paths, quartered, QRect(900, 700, 640, 360), {}, &error)) << error.toStdString();
    crop = readPicture(slot(quartered));
    for (const QPoint at : {QPoint(0, 0), QPoint(1919, 0), QPoint(960, 540), QPoint(0, 1079), QPoint(1919, 1079)})
        EXPECT_TRUE(near(crop.pixelColor(at), kBottomRight)) << at.x() << "," << at.y();
    // The tile is rebuilt as a 180 x 180 square whose centre shows the new crop.
    const QImage tilePicture = readPicture(tile(quartered));
    ASSERT_EQ(tilePicture.size(), QSize(180, 180));
    EXPECT_TRUE(near(tilePicture.pixelColor(90, 90), kBottomRight));
    EXPECT_NE(fileBytes(tile(quartered)), oldTile);
    EXPECT_EQ(photos().cell(quartered, kChosenCrop), QStringLiteral("900,700,640,360"));
    // The other photo's files are untouched.
    EXPECT_EQ(fileBytes(slot(other)), otherSlot);
    EXPECT_EQ(fileBytes(tile(other)), otherTile);
}

TEST_F(ChosenCropTest, TheFrameIsInUprightPixels) {
    // Stored 1200 x 800 with EXIF 6: upright 800 x 1200, the stored left
    // half on top.
    ASSERT_EQ(photoSizeOf(photos(), turned), QSize(800, 1200));
    ASSERT_EQ(slotPictureSize(photos(), turned, {}), QSize(600, 900));
    QString error;
    for (const auto& [frame, colour] : {std::pair{QRect(100, 0, 400, 600), kTopLeft},
                                        std::pair{QRect(400, 650, 300, 450), kBottomLeft}}) {
        // Both frames have the slot's 2 : 3 shape. (100, 0, 400, 600) lies in the upright top half
        // and is scaled by 1.5; (400, 650, 300, 450) lies in the bottom half and is scaled by 2.
        ASSERT_TRUE(applyChosenCrop(main, paths, turned, frame, {}, &error)) << error.toStdString();
        const QImage crop = readPicture(slot(turned));
        ASSERT_EQ(crop.size(), QSize(600, 900));
        for (const QPoint at : {QPoint(5, 5), QPoint(594, 894), QPoint(300, 450)})
            EXPECT_TRUE(near(crop.pixelColor(at), colour)) << at.x() << "," << at.y();
    }
}

TEST_F(ChosenCropTest, ABadFrameOrAMissingPhotoChangesNothing) {
    QString error;
    // A first good crop sets the cell and rewrites files, so the checks below show that refusals
    // keep both.
    ASSERT_TRUE(applyChosenCrop(main, paths, quartered, QRect(0, 0, 1600, 900), {}, &error));
    const QList<QByteArray> before = albumFiles();
    struct Case {
        int row;
        QRect frame;
    };
    // Also refused: a negative x, 800 x 1000 against the turned slot's 2 : 3 shape, and rows 7 and
    // -1 when only rows 0 to 2 exist.
    for (const Case& c : {Case{quartered, QRect(1, 300, 1600, 900)},  // reaches past the right edge
                          Case{quartered, QRect(0, 0, 1600, 1200)},   // not the slot's shape
                          Case{quartered, QRect(-10, 0, 160, 90)}, Case{turned, QRect(0, 0, 800, 1000)},
                          Case{7, QRect(0, 0, 16, 9)}, Case{-1, QRect(0, 0, 16, 9)}}) {
        SCOPED_TRACE(frameText(c.frame).toStdString());
        error.clear();
        EXPECT_FALSE(applyChosenCrop(main, paths, c.row, c.frame, {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(test::hasEnglishProse(error)) << error.toStdString();
    }
    // The photo file gone or changed since it was added.
    QFile::remove(pf.path(QStringLiteral("in/other.jpg")));
    EXPECT_FALSE(applyChosenCrop(main, paths, other, QRect(0, 0, 800, 450), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("other.jpg"))) << error.toStdString();
    // A different photo under the same name is refused, even though (0, 0, 640, 360) fits a 640 x
    // 480 photo at 16 : 9.
    test::writeFile(pf.path(QStringLiteral("in/other.jpg")), test::makeJpeg({640, 480}));
    EXPECT_FALSE(applyChosenCrop(main, paths, other, QRect(0, 0, 640, 360), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("已经改变"))) << error.toStdString();

    EXPECT_EQ(albumFiles(), before);
    EXPECT_EQ(photos().cell(quartered, kChosenCrop), QStringLiteral("0,0,1600,900"));
    EXPECT_EQ(photos().cell(other, kChosenCrop), QString());
}

TEST_F(ChosenCropTest, AKeptFrameCountsOnlyWhileItFits) {
    struct Case {
        const char* text;
        std::optional<QRect> frame;
    };
    // Only the first text fits: 160 + 1280 = 1440 and 90 + 720 = 810 stay inside 1600 x 1200 at 16
    // : 9. In the others, 400 + 1280 = 1680 passes the right edge and 1280 x 1000 has the wrong
    // shape.
    for (const Case& c : {Case{"160,90,1280,720", QRect(160, 90, 1280, 720)}, Case{"", std::nullopt},
                          Case{"1,2,3", std::nullopt}, Case{"400,400,1280,720", std::nullopt},
                          Case{"0,0,1280,1000", std::nullopt}}) {
        // The text is written straight into the cell, so chosenFrame alone judges whether the kept
        // text counts.
        photos().setCell(quartered, kChosenCrop, QString::fromUtf8(c.text));
        EXPECT_EQ(chosenFrame(photos(), quartered, {}), c.frame) << c.text;
    }
}

// The dialog itself, driven by mouse and wheel events.
class PhotoCropDialogTest : public ChosenCropTest {
protected:
    void press(QPointF at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void move(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // Sends a press, four moves at quarter steps and a release; the moves report LeftButton as
    // held, as a real drag would.
    void drag(QPointF from, QPointF to) {
        press(from);
        for (int i = 1; i <= 4; ++i) move(from + (to - from) * i / 4);
        release(to);
    }
    // An angle delta of 120 is one notch, so -240 is two notches down, sent at the frame's centre.
    void wheel(int delta) {
        CropView* v = dialog->view();
        const QPointF at = v->frameInView().center();
        QWheelEvent e(at, v->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &e);
    }
    // sendEvent delivers the event straight to the view, so the dialog never needs to be shown.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        CropView* v = dialog->view();
        QMouseEvent e(type, at, v->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    }
    // Built with the fixture, before SetUp imports the photos; each test then calls load with a
    // row.
    std::unique_ptr<PhotoCropDialog> dialog = std::make_unique<PhotoCropDialog>(main, paths);
    QStringList messages;
};

TEST_F(PhotoCropDialogTest, DragAndWheelMoveAndScaleTheFrameInsideThePhoto) {
    QString error;
    ASSERT_TRUE(dialog->load(quartered, &error)) << error.toStdString();
    CropView* v = dialog->view();
    // It starts from what the automatic crop keeps: the top 1600 x 900.
    EXPECT_EQ(v->frame(), QRect(0, 0, 1600, 900));
    EXPECT_EQ(dialog->slider()->value(), 100);
    // Down as far as it goes: the frame stops at the bottom edge.
    const QPointF centre = v->frameInView().center();
    // The largest y is 1200 - 900 = 300, which the 300-view-pixel drag reaches.
    drag(centre, centre + QPointF(0, 300));
    EXPECT_EQ(v->frame(), QRect(0, 300, 1600, 900));
    // Two notches down make it smaller about its centre, in proportion.
    wheel(-240);
    const QRect smaller = v->frame();
    EXPECT_NEAR(smaller.width(), 1600 / 1.21, 2);
    EXPECT_TRUE(frameFits(smaller, {1600, 1200}, {1920, 1080}));
    EXPECT_NEAR(QRectF(smaller).center().x(), 800, 1);
    EXPECT_EQ(dialog->slider()->value(), int(std::lround(100 / 1.21)));
    // A drag moves it by the photo pixels under the mouse.
    const double perPixel = 1 / v->photoView().scale;
    const QPointF c = v->frameInView().center();
    drag(c, c + QPointF(-30, -20));
    EXPECT_NEAR(v->frame().x(), smaller.x() - 30 * perPixel, 1);
    EXPECT_NEAR(v->frame().y(), smaller.y() - 20 * perPixel, 1);
    // The slider scales too; a press outside the frame brings it there.
    dialog->slider()->setValue(25);
    EXPECT_EQ(v->frame().width(), 400);
    // Pressed on the picture's last pixel, the frame clamps at the corner: 1600 - 400 = 1200 and
    // 1200 - 225 = 975.
    const QPointF corner = v->photoView().picture.bottomRight() - QPointF(1, 1);
    drag(corner, corner);
    EXPECT_EQ(v->frame(), QRect(1200, 975, 400, 225));
}

TEST_F(PhotoCropDialogTest, OkRecropsThatPhotoAndCancelChangesNothing) {
    QString error;
    const QList<QByteArray> before = albumFiles();
    ASSERT_TRUE(dialog->load(quartered, &error));
    // A slider value of 40 gives a 640 x 360 frame. Dragging 1000 view pixels each way pushes it
    // to the corner at 1600 - 640 = 960 and 1200 - 360 = 840.
    dialog->slider()->setValue(40);
    const QPointF c = dialog->view()->frameInView().center();
    drag(c, c + QPointF(1000, 1000));
    EXPECT_EQ(dialog->view()->frame(), QRect(960, 840, 640, 360));
    dialog->cancelButton()->click();
    EXPECT_EQ(albumFiles(), before);
    EXPECT_EQ(photos().cell(quartered, kChosenCrop), QString());

    int croppedRow = -1;
    // The callbacks are set only now, so the cancel above had none to call.
    dialog->cropped = [&](int row) { croppedRow = row; };
    dialog->message = [&](const QString& text) { messages << text; };
    ASSERT_TRUE(dialog->load(quartered, &error));
    EXPECT_EQ(dialog->view()->frame(), QRect(0, 0, 1600, 900));  // the cancelled frame was not kept
    dialog->slider()->setValue(40);
    // c comes from the first pass; after the reload, the same slider value gives the same frame,
    // so c still lies inside it.
    drag(c, c + QPointF(1000, 1000));
    dialog->okButton()->click();
    EXPECT_EQ(croppedRow, quartered);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(photos().cell(quartered, kChosenCrop), QStringLiteral("960,840,640,360"));
    const QImage crop = readPicture(slot(quartered));
    EXPECT_TRUE(near(crop.pixelColor(960, 540), kBottomRight));
    EXPECT_TRUE(near(crop.pixelColor(0, 0), kBottomRight));
    const QList<QByteArray> after = albumFiles();
    for (int i = 0; i < after.size(); ++i) {
        const bool mine = i / 2 == quartered;
        EXPECT_EQ(after[i] != before[i], mine) << "file " << i;
    }
    // Opened again, it shows the kept frame.
    ASSERT_TRUE(dialog->load(quartered, &error));
    EXPECT_EQ(dialog->view()->frame(), QRect(960, 840, 640, 360));
}

TEST_F(PhotoCropDialogTest, TheCommandNeedsASelectedReadablePhoto) {
    dialog->message = [&](const QString& text) { messages << text; };
    auto say = [&](const QString& text) { messages << text; };
    // Row -1 and row 3 (past the last of rows 0 to 2) give the same no-selection message. A
    // deleted source file gives a message naming it, and the dialog stays hidden in every case.
    runPhotoCrop(main, -1, *dialog, say);
    runPhotoCrop(main, 3, *dialog, say);
    QFile::remove(pf.path(QStringLiteral("in/other.jpg")));
    runPhotoCrop(main, other, *dialog, say);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], QStringLiteral("没有选中相片文件！"));
    EXPECT_EQ(messages[1], QStringLiteral("没有选中相片文件！"));
    EXPECT_TRUE(messages[2].contains(QStringLiteral("other.jpg"))) << messages[2].toStdString();
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace kvm
