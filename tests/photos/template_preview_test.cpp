/*
 * Tests the template preview of one photo. It first checks two pure helpers: pictureSize, which
 * scales a slot picture from the 1920x1080 album frame to the 800x450 preview, and dueFrame, which
 * picks the frame to show at 25 frames a second. The fixture then builds photo rows, either by
 * hand or by a real import, and drives preview::photoFacts, build and remove and the
 * TemplatePreviewWindow. It checks that playback runs the instance and then the ending, that stop
 * and play restart from the opening picture, that every failure gives a message, and that the
 * album's files end byte-identical. A last test opens the preview by double-clicking a tile in the
 * main window.
 */
#include <QElapsedTimer>
#include <QApplication>
#include <QCryptographicHash>
#include <QMouseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "panels/media_area.h"
#include "panels/media_tile.h"
#include "photos/add_photos_window.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "photos/template_preview.h"
#include "photos/template_preview_window.h"
#include "production/album_fixture.h"
#include "shell/command_ids.h"
#include "shell/main_window_fixture.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace preview = photos::preview;

TEST(TemplatePreviewScaling, SlotPicturesShrinkFromTheAlbumFrameToThePreview) {
    // Each case scales by 800/1920 (that is, 5/12), rounding down to at least 1: 1440 gives 600,
    // 1919 gives 799.58 so 799, 100 gives 41.67 so 41, and 2 gives 0.83, which is raised to 1.
    const struct {
        QSize slot, preview;
    } cases[] = {
        {{1920, 1080}, {800, 450}},  // a whole-frame slot fills the preview
        {{1440, 1080}, {600, 450}},
        {{1080, 1920}, {450, 800}},  // larger than the frame scales the same way
        {{960, 540}, {400, 225}},
        {{1919, 1079}, {799, 449}},  // rounded down, as the integer division does
        {{100, 100}, {41, 41}},
        {{2, 2}, {1, 1}},            // never an empty picture
        {{0, 0}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview::pictureSize(c.slot), c.preview) << c.slot.width() << "x" << c.slot.height();
}

TEST(TemplatePreviewScaling, FramesAreDueAtTheAlbumsSpeed) {
    // At 25 frames a second one frame lasts 40 ms, so due = first + ms/40, held at last and at
    // first for negative times. For example, 1000 ms gives 25, 3960 gives 99, 100000 stays at 99,
    // and first 1 with 40 ms gives 2.
    const struct {
        long long ms;
        int first, last, due;
    } cases[] = {{0, 0, 99, 0},    {39, 0, 99, 0},      {40, 0, 99, 1},  {1000, 0, 99, 25},
                 {3960, 0, 99, 99}, {100000, 0, 99, 99}, {40, 1, 99, 2},  {-5, 0, 99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(preview::dueFrame(c.ms, c.first, c.last), c.due) << c.ms << " " << c.first;
}

namespace {

QImage readPicture(const QString& path) {
    // The pictures keep .rar names, so the format is read from the content.
    QImageReader r(path);
    r.setDecideFormatFromContent(true);
    return r.read();
}

// Every file below the folder with a digest of its content.
std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    // Hidden files, system files and every subfolder are included, so a file added, removed or
    // changed anywhere shows up; keys are relative paths, so two snapshots of one folder compare
    // directly.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path)] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    return files;
}

void writePicture(const QString& path, QSize size, QColor colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    // Creates the parent folders before saving.
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(img.save(path, "JPG", 90));
}

}  // namespace

class TemplatePreviewTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    WorkPaths paths{pf.path(), &main};
    // Every message the preview window gives, in order.
    QStringList messages;

    // Only the main board is defined here; importAlbum also defines the add-photos board.
    void SetUp() override { defineMainBoard(main); }

    // An album of `count` photos on the shipped-style whole-frame template.
    void importAlbum(int count) {
        defineAddPhotosBoard(window);
        test::writeSmallAlbumContent(pf);
        library::load(main, paths);
        // The small album content holds exactly one template, so every import lands on it.
        ASSERT_EQ(main.table(library::kTemplateTable).count(), 1);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << pf.path(QStringLiteral("in/%1.jpg").arg(i));
            test::writeFile(files.last(), test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, Qt::red, Qt::blue));
        }
        RandomDraws draws(1);
        photos::PhotoImport(main, window, paths, draws, photos::CropSettings{}).run(files);
        ASSERT_EQ(main.table(photos::kPhotoTable).count(), count);
    }

    // A photo row that points at instance folder n holding `slotCount` photos.
    void addRow(const QString& n, int slotCount) {
        QStringList row;
        // Starts with one empty cell per column, so every column index set below exists.
        for (int c = 0; c < photos::kColumnCount; ++c) row << QString();
        row[photos::kName] = QStringLiteral("海边");
        row[photos::kExtension] = QStringLiteral(".jpg");
        // photoFacts reads its size and orientation text from these cells, the folder cell picks
        // the instance folder, and the photo count says how many picture_k files build copies.
        row[photos::kWidth] = QStringLiteral("1600");
        row[photos::kHeight] = QStringLiteral("900");
        row[photos::kOrientation] = photos::kLandscape;
        row[photos::kFolder] = n;
        row[photos::kTemplatePhotoCount] = QString::number(slotCount);
        main.table(photos::kPhotoTable).addRow(row);
    }

    std::unique_ptr<TemplatePreviewWindow> window_() {
        auto w = std::make_unique<TemplatePreviewWindow>(main, paths);
        // Messages are collected instead of being shown.
        w->message = [this](const QString& text) { messages << text; };
        return w;
    }
};

TEST_F(TemplatePreviewTest, CommandRefusesWithoutPhotosOrSelection) {
    auto w = window_();
    // With no photo rows, the command refuses with the no-photo message.
    EXPECT_FALSE(w->runCommand(0));
    addRow(QStringLiteral("1"), 1);
    // -1 and 1 are both outside the single row, and each gives the not-selected message.
    EXPECT_FALSE(w->runCommand(-1));
    EXPECT_FALSE(w->runCommand(1));
    // A row whose folder is not a plain number is not followed onto the disk.
    main.table(photos::kPhotoTable).setCell(0, photos::kFolder, QStringLiteral("../../x"));
    // The fourth message is counted below but not compared.
    EXPECT_FALSE(w->runCommand(0));
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0], QStringLiteral("没有找到相片文件，不能预览效果！"));
    EXPECT_EQ(messages[1], QStringLiteral("没有选中相片文件！"));
    EXPECT_EQ(messages[2], QStringLiteral("没有选中相片文件！"));
    // No refusal opens the window or creates the preview folder, and the board's edit keeps its
    // value.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QFileInfo::exists(preview::folder(paths)));
    EXPECT_EQ(main.text(QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo")), QStringLiteral("shuangji_yulan"));
}

TEST_F(TemplatePreviewTest, EverySlotPictureOfTheInstanceIsScaledIntoThePreviewFolder) {
    const QString album = paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_3/"));
    // The movie's bytes are compared after the copy, so build must copy them unchanged.
    pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_3/w_j_3.rar"), "movie");
    pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou.rar"), "ending");
    // Three pictures of different sizes, the third one portrait, each in its own colour.
    writePicture(album + QStringLiteral("picture_1.rar"), {1920, 1080}, Qt::red);
    writePicture(album + QStringLiteral("picture_2.rar"), {1440, 1080}, Qt::green);
    writePicture(album + QStringLiteral("picture_3.rar"), {720, 960}, Qt::blue);
    addRow(QStringLiteral("3"), 3);
    // A snapshot of the whole program folder before anything is built.
    const auto before = snapshot(pf.path());
    preview::PhotoFacts facts;
    QString error;
    ASSERT_TRUE(preview::photoFacts(main, 0, &facts, &error));
    // The extension comes back upper-cased, and the size is written as width*height.
    EXPECT_EQ(facts.type, QStringLiteral(".JPG"));
    EXPECT_EQ(facts.size, QStringLiteral("1600*900"));
    EXPECT_EQ(facts.orientation, QStringLiteral("横照相片"));
    ASSERT_TRUE(preview::build(paths, facts, &error)) << error.toStdString();

    const QString copy = preview::instanceFolder(paths, QStringLiteral("3"));
    // The copy sits under the preview's tp_wjj folder, in a wj_yl_xg folder that ends in the
    // instance number.
    EXPECT_EQ(copy, paths.path(QStringLiteral("smxcwjj/wj_yl_xg_1/wj_yl_xg_1/wj_yl_xg_1/tp_wjj/wj_yl_xg3/")));
    // pictureSize of each original: 1920x1080 to 800x450, 1440x1080 to 600x450, and 720x960 to
    // 300x400.
    const QSize expected[] = {{800, 450}, {600, 450}, {300, 400}};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int k = 1; k <= 3; ++k) {
        const QImage scaled = readPicture(copy + QStringLiteral("picture_%1.rar").arg(k));
        EXPECT_EQ(scaled.size(), expected[k - 1]) << k;
        const QColor c = scaled.pixelColor(scaled.width() / 2, scaled.height() / 2);
        // A summed channel distance under 40 allows for JPEG loss.
        EXPECT_LT(std::abs(c.red() - colours[k - 1].red()) + std::abs(c.green() - colours[k - 1].green()) +
                      std::abs(c.blue() - colours[k - 1].blue()), 40) << k;
    }
    QFile movie(preview::instanceMovie(paths, QStringLiteral("3")));
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    // The movie is copied byte for byte.
    EXPECT_EQ(movie.readAll(), QByteArray("movie"));
    EXPECT_TRUE(QFileInfo(preview::endingMovie(paths)).isFile());
    EXPECT_TRUE(QFileInfo(preview::folder(paths) + QStringLiteral("pic")).isDir());

    // remove deletes the preview folder, after which the program folder matches the first
    // snapshot.
    preview::remove(paths);
    EXPECT_FALSE(QFileInfo::exists(preview::folder(paths)));
    EXPECT_EQ(snapshot(pf.path()), before);
}

TEST_F(TemplatePreviewTest, MissingOrDamagedInstanceFilesAreNamedAndLeaveNoFolder) {
    pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou.rar"), "ending");
    addRow(QStringLiteral("2"), 2);
    preview::PhotoFacts facts;
    QString error;
    ASSERT_TRUE(preview::photoFacts(main, 0, &facts, &error));
    // The steps build on each other: each one adds what the previous failure lacked, so the next
    // build fails one step later.
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString expected;
    } steps[] = {
        {"no instance folder", [] {}, QStringLiteral("找不到相片所在的模板文件夹")},
        {"no movie",
         [&] { QDir().mkpath(paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_2"))); },
         QStringLiteral("找不到相片所用的模板文件")},
        {"second picture missing",
         [&] {
             // Only picture_1 is written, so with the photo count of 2 from addRow, picture_2 is
             // the missing one.
             pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_2/w_j_2.rar"), "movie");
             writePicture(paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_2/picture_1.rar")), {960, 1080},
                          Qt::red);
         },
         QStringLiteral("picture_2.rar")},
        {"second picture damaged",
         [&] { pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_2/picture_2.rar"), "not a picture"); },
         QStringLiteral("模板图片丢失或已损坏")},
    };
    for (const auto& s : steps) {
        s.arrange();
        error.clear();
        EXPECT_FALSE(preview::build(paths, facts, &error)) << s.what;
        EXPECT_TRUE(error.contains(s.expected)) << s.what << ": " << error.toStdString();
        // Each error must hold the expected text, contain no English prose, and leave no preview
        // folder behind.
        EXPECT_FALSE(test::hasEnglishProse(error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(preview::folder(paths))) << s.what;
    }
}

TEST_F(TemplatePreviewTest, PlaysTheInstanceThenTheEndingAndLeavesTheAlbumAsItWas) {
    // Two photos, so that row 1, the second, can be previewed.
    importAlbum(2);
    const auto before = snapshot(pf.path());
    auto w = window_();
    ASSERT_TRUE(w->runCommand(1));
    EXPECT_TRUE(w->isVisible());
    // Row 1's instance is folder 2, and the window's board records the selected row as "1".
    EXPECT_EQ(w->facts().number, QStringLiteral("2"));
    EXPECT_EQ(w->board().text(QStringLiteral("Edit_xuangzhong")), QStringLiteral("1"));

    // Frames move while the instance plays.
    ASSERT_TRUE(test::waitUntil([&] { return w->stage() == TemplatePreviewWindow::Stage::Instance && w->frameCounter() >= 5; }));
    EXPECT_TRUE(w->frameVisible());
    const QImage early = w->shownFrame();
    // Frames are shown at the 800x450 preview size.
    ASSERT_EQ(early.size(), QSize(800, 450));
    // The whole-frame slot picture was made for 1920 x 1080 and is 800 x 450 here.
    const QString n = main.table(photos::kPhotoTable).cell(1, photos::kFolder);
    // The copied picture has the size that pictureSize gives for the album's picture_1.
    EXPECT_EQ(readPicture(preview::instanceFolder(paths, n) + QStringLiteral("picture_1.rar")).size(),
              preview::pictureSize(readPicture(paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/picture_1.rar").arg(n)))
                                       .size()));
    // Waits until 60 frames pass or the instance stage ends; either way, the shown frame must have
    // changed.
    ASSERT_TRUE(test::waitUntil([&] { return w->frameCounter() >= 60 || w->stage() != TemplatePreviewWindow::Stage::Instance; }));
    EXPECT_NE(w->shownFrame(), early);

    // Each stage plays at the album's 25 frames a second: frames seen some
    // time apart are at most that time's worth of frames apart (a busy
    // machine makes frames skip, never run fast).
    struct Seen {
        // Stage, frame counter and elapsed milliseconds, taken at each poll.
        TemplatePreviewWindow::Stage stage;
        int frame;
        qint64 at;
    };
    std::vector<Seen> seen;
    QElapsedTimer clock;
    clock.start();
    // The ending template starts from the instance's last frame and stops on its own last frame.
    ASSERT_TRUE(test::waitUntil([&] {
        // A sample is taken on every poll until Finished, for up to 60 s.
        seen.push_back({w->stage(), w->frameCounter(), clock.elapsed()});
        return w->stage() == TemplatePreviewWindow::Stage::Finished;
    }, 60000)) << static_cast<int>(w->stage()) << " " << messages.join(QLatin1Char('|')).toStdString();
    int endingFrames = 0;
    for (const TemplatePreviewWindow::Stage stage : {TemplatePreviewWindow::Stage::Instance, TemplatePreviewWindow::Stage::Ending}) {
        std::vector<Seen> of;
        for (const Seen& x : seen)
            if (x.stage == stage) of.push_back(x);
        ASSERT_GE(of.size(), 2u) << static_cast<int>(stage);
        // Frames may lag time but not lead it: for samples 1000 ms apart, at most 1000/40 + 2 = 27
        // frames may pass.
        EXPECT_LE(of.back().frame - of.front().frame, (of.back().at - of.front().at) / 40 + 2) << static_cast<int>(stage);
        // The last ending frame seen bounds the final counter from below.
        if (stage == TemplatePreviewWindow::Stage::Ending) endingFrames = of.back().frame;
    }
    // The ending gets as many frames as in an album.
    EXPECT_LE(w->frameCounter(), preview::kEndingFrames - 1);
    EXPECT_GE(w->frameCounter(), endingFrames);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w->frameVisible());
    EXPECT_FALSE(w->shownFrame().isNull());
    // After the ending, the start picture has the 800x450 preview size.
    EXPECT_EQ(readPicture(preview::startPicture(paths)).size(), QSize(800, 450));

    // "返回" removes the preview folder; every album file is as it was.
    QPushButton* back = nullptr;
    // The back button is found by its text.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("返回")) back = b;
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_FALSE(w->isVisible());
    // Clicking it hides the window and deletes the preview folder, and the program folder again
    // matches the snapshot.
    EXPECT_FALSE(QFileInfo::exists(paths.path(QStringLiteral("smxcwjj/wj_yl_xg_1/wj_yl_xg_1"))));
    EXPECT_EQ(snapshot(pf.path()), before);
}

TEST_F(TemplatePreviewTest, StopEndsTheWaitAndPlayStartsAgainFromTheOpeningPicture) {
    importAlbum(1);
    auto w = window_();
    w->loadTimeoutMs = 60000;
    ASSERT_TRUE(w->runCommand(0));
    ASSERT_TRUE(test::waitUntil([&] { return w->frameCounter() >= 3; }));
    w->stop();
    // stop returns to Idle, hides the frame and freezes the counter, which has not moved after a
    // 200 ms wait.
    EXPECT_EQ(w->stage(), TemplatePreviewWindow::Stage::Idle);
    EXPECT_FALSE(w->frameVisible());
    const int stoppedAt = w->frameCounter();
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(w->frameCounter(), stoppedAt);

    // Stopped while loading: nothing steps, and play begins again at the first frame.
    w->play();
    // play reloads first, so the stage is LoadingInstance and no frame is counted yet (-1).
    EXPECT_EQ(w->stage(), TemplatePreviewWindow::Stage::LoadingInstance);
    EXPECT_EQ(w->frameCounter(), -1);
    // Stopping during the load leaves Idle and -1, even after 200 ms.
    w->stop();
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(w->stage(), TemplatePreviewWindow::Stage::Idle);
    EXPECT_EQ(w->frameCounter(), -1);
    w->play();
    // The opening picture (dark green) is in pic/picture_0 again.
    const QImage opening = readPicture(preview::startPicture(paths));
    // The opening picture is the full 1920x1080 again, with a green channel above 80 in the
    // middle.
    ASSERT_EQ(opening.size(), QSize(1920, 1080));
    EXPECT_GT(opening.pixelColor(960, 540).green(), 80);
    ASSERT_TRUE(test::waitUntil([&] { return w->frameCounter() >= 2; }));
    w->reject();  // the title's close button and Escape end here too
    // reject deletes the preview folder, as the back button does.
    EXPECT_FALSE(QFileInfo::exists(preview::folder(paths)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(TemplatePreviewTest, DamagedMovieOrMissingFolderGivesAMessageNotACrash) {
    importAlbum(1);
    const QString n = main.table(photos::kPhotoTable).cell(0, photos::kFolder);
    const QString movie = paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/w_j_%1.rar").arg(n));
    // A cut-off JSON object replaces the instance movie.
    pf.write(QDir(pf.path()).relativeFilePath(movie), "{\"damaged\":");
    auto w = window_();
    // runCommand still opens the window; the damage is reported by a message, and the stage stays
    // Idle.
    ASSERT_TRUE(w->runCommand(0));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("模板文件已损坏"))) << messages[0].toStdString();
    EXPECT_EQ(w->stage(), TemplatePreviewWindow::Stage::Idle);
    w->reject();
    EXPECT_FALSE(QFileInfo::exists(preview::folder(paths)));

    // Without its instance folder the window closes again after saying so.
    messages.clear();
    // With the instance folder gone, the command still starts, and then the window gives the
    // folder message and hides.
    QDir(QFileInfo(movie).path()).removeRecursively();
    ASSERT_TRUE(w->runCommand(0));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty() && !w->isVisible(); }));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("找不到相片所在的模板文件夹"))) << messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(preview::folder(paths)));
}

}  // namespace kvm

namespace kvm {

// Uses the main-window fixture's windows, messages and start().
class PhotoPreviewCommandTest : public MainWindowTest {};

TEST_F(PhotoPreviewCommandTest, DoubleClickingATileOpensThePreviewAndTheMenuItemIsOffered) {
    test::writeSmallAlbumContent(pf);
    start();
    ASSERT_TRUE(startedOk);
    MainWindow& w = *windows->main;
    bool offered = false;
    // The area's context menu must offer the preview item, enabled.
    for (QAction* action : w.areaMenu(0)->actions())
        if (action->text() == QStringLiteral("预览效果")) offered = action->isEnabled();
    EXPECT_TRUE(offered);
    // With no photos yet, the command gives only the no-photo message.
    ASSERT_TRUE(w.runCommand(QString::fromUtf8(command::kPreviewPhoto)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("没有找到相片文件，不能预览效果！"));

    const QString file = pf.path(QStringLiteral("in/a.jpg"));
    test::writeFile(file, test::makeJpeg({1600, 900}));
    // The file dialog is replaced by a function that returns the one photo, and the add-photos
    // pauses are cut to 1 ms.
    w.choosePhotos = [file] { return QStringList{file}; };
    windows->addPhotos->runDownStepMs = 1;
    windows->addPhotos->closingPauseMs = 1;
    w.commandButton(QStringLiteral("添加相片"))->click();
    // The window is placed and shown before mouse events are sent to its tile.
    w.move(0, 0);
    w.show();
    ASSERT_EQ(w.board().table(photos::kPhotoTable).count(), 1);
    panels::MediaTile* tile = w.mediaArea(0)->tile(0);
    ASSERT_NE(tile, nullptr);
    // The mouse comes over the tile before the double-click, as a hand moves it.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
    // A click first selects tile 0, and then a double-click event is sent to the same point.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(w.mediaArea(0)->selectedItem(), 0);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &twice);

    TemplatePreviewWindow* preview = nullptr;
    // The preview window is found among the feature windows by its type.
    for (const auto& f : windows->features)
        if (auto* p = qobject_cast<TemplatePreviewWindow*>(f.get())) preview = p;
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return preview->frameCounter() >= 3; }))
        << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(preview->isVisible());
    // The facts name the photo by its base name, "a".
    EXPECT_EQ(preview->facts().name, QStringLiteral("a"));
    preview->reject();
    // Closing deletes the preview folder and adds no message.
    EXPECT_FALSE(QFileInfo::exists(pf.path(QStringLiteral("smxcwjj/wj_yl_xg_1/wj_yl_xg_1"))));
    EXPECT_EQ(messages.size(), 1);
}

}  // namespace kvm
