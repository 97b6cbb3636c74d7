/*
 * Tests the area menu's crop command end to end on two imported 1600x1200 images whose left half
 * is red and right half blue. A right click selects a tile, and the command opens the crop dialog
 * and waits inside it until the dialog closes, so the test arms a polling timer with
 * whenDialogShows before triggering the item. The timer's callback works the dialog (slider,
 * frame, OK or cancel), and afterwards the test checks the photo table's crop cell, both slot
 * picture files and the tile image. A second pass cancels and expects every file and the crop cell
 * to stay as they were.
 */
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "main_window_fixture.h"
#include "panels/media_area.h"
#include "panels/media_tile.h"
#include "photos/add_photos_window.h"
#include "photos/chosen_crop.h"
#include "album/photo_columns.h"
#include "photos/photo_crop_dialog.h"
#include "photos/photo_fixtures.h"

namespace kvm {

namespace {

// A file that cannot be opened reads as an empty array.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Left half red, right half blue.
QByteArray twoColours(QSize size) { return test::makeJpeg(size, test::JpegKind::Baseline, 1, Qt::red, Qt::blue); }

}  // namespace

class PhotoCropCommandTest : public MainWindowTest {
protected:
    void importPhotos() {
        start();
        ASSERT_TRUE(startedOk);
        QStringList files;
        // Both inputs get the same two-colour image, so only the crop decides which half a slot
        // shows.
        for (const char* name : {"a.jpg", "b.jpg"}) {
            files << pf.path(QStringLiteral("in/") + QLatin1String(name));
            test::writeFile(files.back(), twoColours({1600, 1200}));
        }
        windows->main->choosePhotos = [files] { return files; };
        windows->addPhotos->runDownStepMs = 1;
        windows->addPhotos->closingPauseMs = 1;
        windows->main->commandButton(QStringLiteral("添加相片"))->click();
        windows->main->move(0, 0);
        windows->main->show();
        ASSERT_EQ(photos().count(), 2);
    }
    Table& photos() { return windows->main->board().table(photos::kPhotoTable); }
    QAction* cropItem() {
        for (QAction* a : windows->main->areaMenu(0)->actions())
            if (a->text() == QStringLiteral("相片剪裁")) return a;
        return nullptr;
    }
    // Returns the first crop dialog among the feature windows, or null when there is none.
    photos::PhotoCropDialog* dialog() {
        for (const auto& w : windows->features)
            if (auto* d = dynamic_cast<photos::PhotoCropDialog*>(w.get())) return d;
        return nullptr;
    }
    // Runs `act` on the dialog once it is up (the command waits in it).
    void whenDialogShows(std::function<void(photos::PhotoCropDialog&)> act) {
        // The timer belongs to the main window; the clock lives on the heap so the callback can
        // share it and frees it when polling stops.
        auto* timer = new QTimer(windows->main.get());
        auto* clock = new QElapsedTimer;
        clock->start();
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, clock, act] {
            photos::PhotoCropDialog* d = dialog();
            // Polling ends once the dialog is visible or after 60000 ms; on timeout `act` is not
            // run, so the caller's shown flag stays false.
            if ((d && d->isVisible()) || clock->elapsed() > 60000) {
                timer->stop();
                timer->deleteLater();
                delete clock;
                // `act` runs from the timer while the command is still waiting, and closing the
                // dialog there lets the trigger return.
                if (d && d->isVisible()) act(*d);
            }
        });
        timer->start();
    }
};

TEST_F(PhotoCropCommandTest, TheMenuItemCropsTheSelectedTile) {
    importPhotos();
    QAction* item = cropItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("相片剪裁"));

    // Nothing selected yet.
    item->trigger();
    ASSERT_EQ(messages, QStringList{QStringLiteral("没有选中相片文件！")});
    messages.clear();

    // The right button selects the second tile; the blue right half is chosen.
    panels::MediaArea& area = *windows->main->mediaArea(0);
    QTest::mouseMove(area.tile(1), QPoint(90, 90));
    // A right-button press also selects: the pressed-tile field becomes "1".
    QTest::mousePress(area.tile(1), Qt::RightButton, {}, QPoint(90, 90));
    QTest::mouseRelease(area.tile(1), Qt::RightButton, {}, QPoint(90, 90));
    ASSERT_EQ(windows->main->board().text(QStringLiteral("Edit_xiangpian_down_id")), QStringLiteral("1"));
    const QString slot0 = photos::slotPicturePath(photos(), 0, windows->main->paths());
    const QString slot1 = photos::slotPicturePath(photos(), 1, windows->main->paths());
    const QByteArray before0 = fileBytes(slot0), before1 = fileBytes(slot1);
    const QString tileFile = pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_2.png"));
    const QByteArray tileBefore = fileBytes(tileFile);
    ASSERT_FALSE(tileBefore.isEmpty());

    bool shown = false;
    // Armed before the trigger, because the trigger does not return until the dialog is closed.
    whenDialogShows([&](photos::PhotoCropDialog& d) {
        shown = true;
        EXPECT_EQ(d.row(), 1);
        d.slider()->setValue(40);
        // The frame starts at x = 900, beyond the midline at 800 of the 1600-wide image, and ends
        // at 1540, so it lies wholly in the blue half.
        d.view()->setFrame(QRect(900, 700, 640, 360));
        d.okButton()->click();
    });
    item->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The chosen frame is stored in the row as "x,y,width,height".
    EXPECT_EQ(photos().cell(1, photos::kChosenCrop), QStringLiteral("900,700,640,360"));
    EXPECT_EQ(fileBytes(slot0), before0);
    EXPECT_NE(fileBytes(slot1), before1);
    QImageReader reader(slot1);
    reader.setDecideFormatFromContent(true);
    const QImage crop = reader.read();
    // The format is read from content, not the file name; the 640x360 frame comes out as a
    // 1920x1080 picture, both 16:9.
    ASSERT_EQ(crop.size(), QSize(1920, 1080));
    // Loose thresholds leave room for JPEG colour error while still telling blue from red.
    EXPECT_GT(crop.pixelColor(960, 540).blue(), 200);
    EXPECT_LT(crop.pixelColor(960, 540).red(), 50);
    // The tile shows the chosen part now.
    EXPECT_NE(fileBytes(tileFile), tileBefore);
    ASSERT_EQ(area.tileCount(), 2);
    // The tile widget itself is grabbed, so its centre must now be blue too.
    const QImage tile = area.tile(1)->grab().toImage();
    EXPECT_GT(tile.pixelColor(90, 90).blue(), 200);
    EXPECT_LT(tile.pixelColor(90, 90).red(), 50);

    // "取消" keeps everything as it is.
    area.tile(0)->grab();
    // A right click on tile 0 moves the selection to the first photo for the cancel pass.
    QTest::mousePress(area.tile(0), Qt::RightButton, {}, QPoint(90, 90));
    QTest::mouseRelease(area.tile(0), Qt::RightButton, {}, QPoint(90, 90));
    const QByteArray kept0 = fileBytes(slot0), kept1 = fileBytes(slot1);
    shown = false;
    whenDialogShows([&](photos::PhotoCropDialog& d) {
        shown = true;
        d.slider()->setValue(30);
        d.cancelButton()->click();
    });
    item->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(fileBytes(slot0), kept0);
    EXPECT_EQ(fileBytes(slot1), kept1);
    // Cancel leaves the first photo's crop cell empty.
    EXPECT_EQ(photos().cell(0, photos::kChosenCrop), QString());
}

}  // namespace kvm
