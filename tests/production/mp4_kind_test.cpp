/*
 * Tests the MP4 album kind at two levels. First it checks the plain functions for sizes, CRF
 * quality, extension, encoder message and output naming. Then the Mp4Command fixture builds all
 * application windows and replaces their dialogs, timers and file choosers with immediate stubs.
 * It adds one photo and drives the main window's make command, the way its MP4 button would. The
 * made file is then probed for codec, size, frame count and H.264 profile. The encoder-switch test
 * shows that a missing H.264 encoder stops the MP4 path before any question is asked.
 */
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "mcl/mcl.h"
#include "mcl/mcl_mp4_probe.h"
#include "mcl/mcl_test_media.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "production/conversion_run.h"
#include "production/make_output.h"
#include "production/output_sizes.h"
#include "production/settings_dialogs.h"
#include "shell/app_windows.h"
#include "shell/main_window.h"
#include "ui/message_box.h"
#include "photos/add_photos_window.h"
#include "production/production_window.h"
#include "test_support.h"

namespace kvm {

TEST(Mp4Kind, SizesQualityAndOutputName) {
    const OutputSizes all = outputSizesFor(QStringLiteral("MP4"));
    const std::vector<QSize> expected{{854, 480}, {1280, 720}, {1920, 1080}};
    EXPECT_EQ(all.sizes, expected);
    // The default is the last, largest size, 1920×1080.
    EXPECT_EQ(all.sizes[size_t(all.defaultIndex)], QSize(1920, 1080));
    // Either quality offers every size; the quality is the CRF.
    for (const char* quality : {"yiban_huazhi", "gaoqing_huazhi"}) {
        const QualitySizes q = outputSizesFor(QStringLiteral("MP4"), QString::fromLatin1(quality), QStringLiteral("PAL"));
        EXPECT_EQ(q.sizes.sizes, expected) << quality;
        EXPECT_FALSE(q.limited);
        EXPECT_EQ(q.sizes.sizes[size_t(q.sizes.defaultIndex)], QSize(1920, 1080));
    }
    struct Crf {
        const char* quality;
        const char* kind;
        std::optional<int> crf;
    };
    // CRF is 16 for gaoqing_huazhi and 21 for yiban_huazhi, and only for MP4. An empty quality, or
    // another kind, gives no value.
    const Crf crfs[] = {{"gaoqing_huazhi", "MP4", 16}, {"yiban_huazhi", "MP4", 21},     {"", "MP4", std::nullopt},
                        {"gaoqing_huazhi", "DVD", std::nullopt}, {"yiban_huazhi", "AVI", std::nullopt}};
    for (const Crf& c : crfs)
        EXPECT_EQ(constantQualityFor(QString::fromLatin1(c.quality), QString::fromLatin1(c.kind)), c.crf)
            << c.quality << " " << c.kind;

    EXPECT_EQ(extensionFor(QStringLiteral("MP4")), QStringLiteral(".mp4"));
    // An empty message means the H.264 encoder is present on this machine.
    EXPECT_EQ(missingEncoderMessage(QStringLiteral("MP4")), QString());
    test::ProgramFolder pf;
    WorkPaths paths(pf.path());
    Board main{QStringLiteral("TForm1")};
    defineMainBoard(main);
    main.table(photos::kPhotoTable).addRow(QStringList(photos::kColumnCount, QStringLiteral("x")));
    const std::pair<const char*, const char*> names[] = {
        {"album", "album.mp4"}, {"album.mp4", "album.mp4"}, {"album.MP4", "album.MP4"}, {"a.mpg", "a.mpg.mp4"}};
    for (const auto& [typed, written] : names) {
        const MakeOutput out =
            prepareMakeOutput(main, paths, MakeChoice{QStringLiteral("MP4"), pf.path(QString::fromLatin1(typed)), {}});
        ASSERT_TRUE(out.ok()) << out.message.toStdString();
        EXPECT_EQ(QFileInfo(out.outputPath).fileName(), QString::fromLatin1(written));
    }
}

// The make command as the main window runs it for its "MP4" button.
class Mp4Command : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    std::unique_ptr<AppWindows> w;
    QStringList messages;
    QStringList asked;  // kinds the save dialog was opened for

    void SetUp() override {
        test::writeSmallAlbumContent(pf);
        w = createWindows(pf.path());
        // Stubs: exit does nothing, the screen is fixed at 1366×768, message box texts are
        // collected, and the waits are cut to a few milliseconds so a make completes within the
        // test.
        w->main->endProcess = [](int) {};
        w->main->screenSize = [] { return QSize(1366, 768); };
        w->messageBox->presenter = [this](const QString& t) { messages << t; };
        ASSERT_TRUE(w->main->runStartup());
        w->addPhotos->runDownStepMs = w->addPhotos->closingPauseMs = 1;
        w->production->startDelayMs = 1;
        w->production->completionDelayMs = 10;
        w->production->finishedHoldMs = 0;
        w->production->openFolder = [](const QString&) {};
        const QString photo = pf.path(QStringLiteral("in/p.jpg"));
        test::writeFile(photo, test::makeJpeg({1600, 900}));
        w->main->choosePhotos = [photo] { return QStringList{photo}; };
        w->main->addPhotosCommand();
        // Exactly one photo must be in the album before any make runs.
        ASSERT_EQ(w->main->board().table(photos::kPhotoTable).count(), 1);
    }
    void make(const QString& kind, const QString& out) {
        // Every call records the kind the save dialog was asked for and answers with the given
        // path.
        w->main->chooseOutput = [this, out](const QString& k, const QString&) {
            asked << k;
            return out;
        };
        // The size dialog is modal. The zero-delay timer accepts it once its event loop starts, so
        // the default size is taken.
        QTimer::singleShot(0, w->outputSize.get(), [this] { w->outputSize->accept(); });
        w->main->makeCommand(kind);
    }
};

TEST_F(Mp4Command, MakesAnH264AlbumUnderTheTypedName) {
    const QString out = pf.path(QStringLiteral("album.mp4"));
    make(QStringLiteral("MP4"), out);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("MP4")});
    // The typed name already ends in .mp4, so no second extension is added.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".mp4")));
    const test::MediaInfo made = test::probeMedia(out.toStdString());
    EXPECT_EQ(made.videoCodec, "h264");
    EXPECT_EQ(made.width, 1920);
    EXPECT_EQ(made.height, 1080);
    EXPECT_EQ(made.frames, 200);
    EXPECT_EQ(test::probeMp4(out.toStdString()).videoProfile, FF_PROFILE_H264_HIGH);
}

TEST_F(Mp4Command, WithoutTheH264EncoderTheMessageBoxSaysSoAndNothingIsWritten) {
    struct Restore {
        // Runs on every exit from the test, including a failed ASSERT, so later tests get libx264
        // back.
        ~Restore() { MclSetH264Encoder("libx264"); }
    } restore;
    ASSERT_EQ(MclSetH264Encoder("kalvimo_no_such_h264"), kMclTrue);
    const QString out = pf.path(QStringLiteral("album"));
    const QStringList before = QDir(pf.path()).entryList(QDir::Files);
    make(QStringLiteral("MP4"), out);
    EXPECT_EQ(messages, QStringList{QStringLiteral("本机的FFmpeg没有H.264编码器")});
    // The missing encoder is reported before the size dialog and the save dialog, and no file
    // appears in the program folder.
    EXPECT_TRUE(asked.isEmpty());  // neither the size nor the place was asked
    EXPECT_EQ(QDir(pf.path()).entryList(QDir::Files), before);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".mp4")));
    // The other kinds go on to ask where the album goes.
    make(QStringLiteral("DVD"), QString());
    EXPECT_EQ(asked, QStringList{QStringLiteral("DVD")});
    // The DVD run asked for its place and added no further message.
    EXPECT_EQ(messages.size(), 1);
}

}  // namespace kvm
