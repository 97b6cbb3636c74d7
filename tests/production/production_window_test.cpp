/*
 * Drives the make command through the real windows built by createWindows. The main window's
 * makeCommand opens the output size dialog, asks chooseOutput for a path and then runs the
 * production window until the album is finished or stopped. Each test swaps the dialogs and shell
 * actions for lambdas: message boxes append to messages and folder opening appends to opened. It
 * also shortens the windows' delays so a run takes little time. Because makeCommand returns only
 * after the production window is done, whatever a user would do meanwhile is queued beforehand
 * with QTimer::singleShot, either once or as a poll that re-arms itself every few milliseconds.
 */
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/app_windows.h"
#include "shell/main_window.h"
#include "ui/message_box.h"
#include "photos/add_photos_window.h"
#include "album/photo_columns.h"
#include "effects/text_effect_rows.h"
#include "effects/text_motion.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "mcl/mcl_test_media.h"
#include "production/production_window.h"
#include "production/progress_text.h"
#include "production/settings_dialogs.h"
#include "test_support.h"

namespace kvm {

// Each test gets a small album's program content and a full set of windows, with user-facing
// actions replaced by recorders.
class MakeCommand : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    std::unique_ptr<AppWindows> w;
    QStringList messages;
    QStringList opened;

    void SetUp() override {
        test::writeSmallAlbumContent(pf);
        w = createWindows(pf.path());
        // endProcess does nothing, so no command can end the test process.
        w->main->endProcess = [](int) {};
        // A fixed screen size, so window placement doesn't depend on the machine.
        w->main->screenSize = [] { return QSize(1366, 768); };
        // Message boxes are recorded instead of shown, and tests check their texts.
        w->messageBox->presenter = [this](const QString& t) { messages << t; };
        ASSERT_TRUE(w->main->runStartup());
        // The chained assignment sets both add-photos pauses to 1 ms.
        w->addPhotos->runDownStepMs = w->addPhotos->closingPauseMs = 1;
        w->production->startDelayMs = 1;
        w->production->completionDelayMs = 10;
        // A hold of 0 lets the finished window close by itself; tests that must read the finished
        // window set -1 and close it themselves.
        w->production->finishedHoldMs = 0;
        w->production->openFolder = [this](const QString& f) { opened << f; };
    }
    // Imports one 1600 x 900 JPEG through the add-photos command, with the file chooser answering
    // with that photo.
    void addPhoto() {
        const QString photo = pf.path(QStringLiteral("in/p.jpg"));
        test::writeFile(photo, test::makeJpeg({1600, 900}));
        w->main->choosePhotos = [photo] { return QStringList{photo}; };
        w->main->addPhotosCommand();
        // An ASSERT in a helper only leaves the helper; the calling test carries on.
        ASSERT_EQ(w->main->board().table(photos::kPhotoTable).count(), 1);
    }
    // Answers the output size dialog with "开始制作" (or its close label).
    void answerSizeDialog(bool start) {
        // Queued with delay 0 on the dialog, so it fires once makeCommand is waiting on the
        // dialog; start accepts, otherwise closeCommand dismisses it.
        QTimer::singleShot(0, w->outputSize.get(), [this, start] {
            if (start) w->outputSize->accept();
            else w->outputSize->closeCommand();
        });
    }
};

// Without photos the command only shows a message. Closing the size dialog stops before the output
// is asked for, and accepting it asks for the output, where an empty answer ends the command with
// no further message.
TEST_F(MakeCommand, NoPhotosAndCancelledDialogsMakeNothing) {
    w->main->makeCommand(QStringLiteral("DVD"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有添加相片文件！")});
    addPhoto();
    bool asked = false;
    w->main->chooseOutput = [&](const QString&, const QString&) {
        asked = true;
        return QString();
    };
    answerSizeDialog(false);
    w->main->makeCommand(QStringLiteral("DVD"));
    EXPECT_FALSE(asked);  // the size dialog's close label ends the command
    answerSizeDialog(true);
    w->main->makeCommand(QStringLiteral("DVD"));
    EXPECT_TRUE(asked);
    // Only the no-photos message was ever shown.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(MakeCommand, MakesTheAlbumAndStopsWhenAsked) {
    addPhoto();
    const QString out = pf.path(QStringLiteral("album"));
    w->main->chooseOutput = [&](const QString& kind, const QString&) {
        // The kind passed to makeCommand reaches the output chooser.
        EXPECT_EQ(kind, QStringLiteral("AVI"));
        // Given without a suffix; the probe below expects ".avi" to be appended.
        return out;
    };
    answerSizeDialog(true);
    w->main->makeCommand(QStringLiteral("AVI"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const test::MediaInfo made = test::probeMedia((out + QStringLiteral(".avi")).toStdString());
    // 200 frames make the whole one-photo album, the same count the frames text shows.
    EXPECT_EQ(made.frames, 200);
    EXPECT_TRUE(w->production->logLines().contains(QStringLiteral("Conversion ended.")));
    // The window said where the finished album is, and counted every frame.
    EXPECT_EQ(w->production->statusText(),
              QStringLiteral("相册制作完成：") + QDir::toNativeSeparators(out + QStringLiteral(".avi")));
    EXPECT_EQ(w->production->framesText(), QStringLiteral("已制作：200 / 200"));

    // Stop after a few frames with the open-folder box checked: the folder
    // opens once, the window closes, and what was made still plays.
    const QString stopped = pf.path(QStringLiteral("stopped"));
    w->main->chooseOutput = [&](const QString&, const QString&) { return stopped; };
    // Nested timers: accept the size dialog, then 1.5 s into the production check the open-folder
    // box and stop.
    QTimer::singleShot(0, w->outputSize.get(), [this] {
        w->outputSize->accept();
        QTimer::singleShot(1500, w->production.get(), [this] {
            w->production->findChild<QCheckBox*>(QStringLiteral("CheckBox_daikai_wenjianjia"))->setChecked(true);
            w->production->stopCommand();
        });
    });
    w->main->makeCommand(QStringLiteral("AVI"));
    // Opened exactly once, with the cleaned path of the folder that holds the output.
    EXPECT_EQ(opened, QStringList{QDir::cleanPath(pf.path())});
    EXPECT_TRUE(messages.isEmpty());
    // The status names the stop and where the part was saved.
    EXPECT_TRUE(w->production->statusText().startsWith(QStringLiteral("已停止制作。已制作的部分保存在：")))
        << w->production->statusText().toStdString();
    const test::MediaInfo part = test::probeMedia((stopped + QStringLiteral(".avi")).toStdString());
    // The stopped part opens and holds some, but not all, of the 200 frames.
    EXPECT_TRUE(part.opened);
    EXPECT_GT(part.frames, 0);
    EXPECT_LT(part.frames, 200);
}

// While the album is made, the main bar shows the frames made of all the
// frames, and the second bar is named by what it measures: the template
// that plays now and how far it has come.
TEST_F(MakeCommand, TheBarsShowTheFramesMadeAndTheTemplatePlaying) {
    addPhoto();
    // -1 keeps the finished window open, so the poll can read the full bars before closing it.
    w->production->finishedHoldMs = -1;
    w->main->chooseOutput = [&](const QString&, const QString&) { return pf.path(QStringLiteral("bars")); };
    answerSizeDialog(true);
    auto* overall = w->production->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    auto* second = w->production->findChild<QProgressBar*>(QStringLiteral("ProgressBar2"));
    auto* secondName = w->production->findChild<QLabel*>(QStringLiteral("Label_dangqian_moban"));
    ASSERT_TRUE(overall && second && secondName);
    int samples = 0, firstValue = -1, lastValue = 0;
    QStringList templatesSeen;
    // Polls every 20 ms on the production window. Once finished it checks that both bars are full
    // and closes the window; before that, the overall bar's maximum is 200 and its value never
    // goes down, and each new template label is recorded in order.
    std::function<void()> poll = [&] {
        if (w->production->statusText().startsWith(QStringLiteral("相册制作完成"))) {
            EXPECT_EQ(overall->value(), 200);
            EXPECT_EQ(overall->maximum(), 200);
            EXPECT_GT(second->maximum(), 1);
            EXPECT_EQ(second->value(), second->maximum()) << "the template bar of a finished album is full";
            w->production->closeCommand();
            return;
        }
        // All of the bar is the album's 200 frames, nothing else.
        if (w->production->isVisible() && overall->maximum() > 1) {
            EXPECT_EQ(overall->maximum(), 200);
            EXPECT_GE(overall->value(), lastValue);
            lastValue = overall->value();
            // samples++ == 0 holds only on the first counted sample, so firstValue is the earliest
            // value seen.
            if (samples++ == 0) firstValue = overall->value();
        }
        if (!secondName->text().isEmpty() && !templatesSeen.contains(secondName->text()))
            templatesSeen << secondName->text();
        EXPECT_LE(second->value(), second->maximum());
        // Re-arms itself; only the finished branch ends the polling.
        QTimer::singleShot(20, w->production.get(), poll);
    };
    QTimer::singleShot(0, w->production.get(), poll);
    w->main->makeCommand(QStringLiteral("AVI"));
    EXPECT_GT(samples, 0);
    EXPECT_LT(firstValue, 100);  // it starts from the first frames made, not from half
    // One slot template, then the ending template.
    EXPECT_EQ(templatesSeen, (QStringList{"当前模板：1 / 2", "当前模板：2 / 2"}));
}

// A caption that starts a second before the album ends is still crossing
// when it ends: the album's table is left as it was, every effect waiting.
TEST_F(MakeCommand, AnEffectStillPlayingAtTheEndLeavesTheAlbumAsItWas) {
    addPhoto();
    // A caption at 00:07 with effect 1 starts late enough to be crossing when the album ends.
    effects::TextEffectInput late;
    late.text = QStringLiteral("再见");
    late.minute = 0;
    late.second = 7;
    late.effect = 1;
    late.font = QStringLiteral("黑体");
    late.size = 20;
    Table& captions = w->main->board().table(effects::kEffectTable);
    QString problem;
    ASSERT_TRUE(effects::addTextEffect(captions, late, &problem)) << problem.toStdString();
    // A copy of the whole row before the run, to compare it after.
    const QStringList before = captions.row(0);
    bool moving = false;
    w->production->finishedHoldMs = -1;
    w->main->chooseOutput = [&](const QString&, const QString&) { return pf.path(QStringLiteral("late")); };
    answerSizeDialog(true);
    std::function<void()> poll = [&] {
        // Stays true once any poll has seen the caption's state at kMoving.
        moving = moving || captions.cell(0, effects::column::kState) == effects::kMoving;
        if (w->production->statusText().startsWith(QStringLiteral("相册制作完成"))) {
            w->production->closeCommand();
            return;
        }
        QTimer::singleShot(20, w->production.get(), poll);
    };
    QTimer::singleShot(0, w->production.get(), poll);
    w->main->makeCommand(QStringLiteral("AVI"));
    EXPECT_TRUE(moving) << "the caption was crossing when the album ended";
    // After the run the row, state included, equals the copy taken before.
    EXPECT_EQ(captions.row(0), before);
}

TEST_F(MakeCommand, FinishedWindowWaitsForTheUserWhenAskedTo) {
    addPhoto();
    w->production->finishedHoldMs = -1;
    w->main->chooseOutput = [&](const QString&, const QString&) { return pf.path(QStringLiteral("album")); };
    answerSizeDialog(true);
    bool sawFinished = false;
    // The finished window stays until "完成" (here: its Escape / close label).
    std::function<void()> poll = [&] {
        if (w->production->statusText().startsWith(QStringLiteral("相册制作完成"))) {
            sawFinished = true;
            // Closes 300 ms after the finished text appears, so the window must still be open by
            // then.
            QTimer::singleShot(300, w->production.get(), [&] { w->production->closeCommand(); });
            return;
        }
        QTimer::singleShot(50, w->production.get(), poll);
    };
    QTimer::singleShot(0, w->production.get(), poll);
    w->main->makeCommand(QStringLiteral("AVI"));
    EXPECT_TRUE(sawFinished);
    EXPECT_TRUE(messages.isEmpty());
}

// A DVD album also gets a disc folder and an ISO image; without dvdauthor the album is still saved
// and the package is named.
TEST_F(MakeCommand, DiscSizeMakesTheImageOrSaysWhichPackageIsMissing) {
    addPhoto();
    QString out = pf.path(QStringLiteral("album"));
    w->main->chooseOutput = [&](const QString&, const QString&) { return out; };
    answerSizeDialog(true);
    w->main->makeCommand(QStringLiteral("DVD"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The window names the album and the image it wrote.
    const QString mpg = QDir::toNativeSeparators(out + QStringLiteral(".mpg"));
    // The status lists the mpg, then the _DVD folder and the .iso, each on its own line.
    EXPECT_EQ(w->production->statusText(),
              QStringLiteral("相册制作完成：%1\n光盘镜像：%2\n光盘镜像：%3")
                  .arg(mpg, QDir::toNativeSeparators(out + QStringLiteral("_DVD")),
                       QDir::toNativeSeparators(out + QStringLiteral(".iso"))));
    // The disc folder holds a title-set VOB.
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("_DVD/VIDEO_TS/VTS_01_1.VOB")).isFile());
    // The disc album's video is 720 pixels wide.
    EXPECT_EQ(test::probeMedia((out + QStringLiteral(".mpg")).toStdString()).width, 720);

    // Without dvdauthor the album is still made, and the user is told which
    // package to install.
    w->production->discToolFolders = {pf.path(QStringLiteral("in"))};
    out = pf.path(QStringLiteral("second"));
    answerSizeDialog(true);
    w->main->makeCommand(QStringLiteral("DVD"));
    const QString missing = QStringLiteral("没有生成光盘镜像：本机没有安装软件包 dvdauthor（请用 sudo apt-get install dvdauthor 安装）");
    // A single message: the missing-package line, then where the album was saved.
    EXPECT_EQ(messages, QStringList{missing + QStringLiteral("\n相册文件已保存：") +
                                    QDir::toNativeSeparators(out + QStringLiteral(".mpg"))});
    EXPECT_TRUE(w->production->statusText().endsWith(missing)) << w->production->statusText().toStdString();
    EXPECT_TRUE(QFileInfo(out + QStringLiteral(".mpg")).isFile());
    // No image is written when the tool is missing.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".iso")));

    // An album longer than the disc is told before anything is asked or made;
    // a size for computers still makes it.
    messages.clear();
    Table& photos = w->main->board().table(photos::kPhotoTable);
    // A frame count of 10000000 for the photo makes the album far longer than a VCD can hold.
    photos.setCell(0, photos::kFrameCount, QStringLiteral("10000000"));
    bool asked = false;
    w->main->chooseOutput = [&](const QString&, const QString&) {
        asked = true;
        return QString();
    };
    answerSizeDialog(true);
    w->main->makeCommand(QStringLiteral("VCD"));
    // The length check comes before the output chooser, so asked stays false.
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("相册时长 6666分44秒，一张VCD光盘最多能放 79分46秒。"))) << messages[0].toStdString();
    QTimer::singleShot(0, w->outputSize.get(), [this] {
        // selectSize(1) picks the second size, one for computers with no disc limit, so the same
        // album goes on to ask for an output.
        w->outputSize->selectSize(1);
        w->outputSize->accept();
    });
    w->main->makeCommand(QStringLiteral("VCD"));
    EXPECT_TRUE(asked);
    // The computer size adds no message of its own.
    EXPECT_EQ(messages.size(), 1);
}

TEST(ProgressText, FramesAndTimeLeft) {
    EXPECT_EQ(renderedFramesText(0, 0), QStringLiteral("0 / 0"));
    EXPECT_EQ(renderedFramesText(7, 300), QStringLiteral("7 / 300"));
    // Done counts above the total show as the total.
    EXPECT_EQ(renderedFramesText(301, 300), QStringLiteral("300 / 300"));
    // The estimate is elapsed / done * (total - done) and is rounded up to whole seconds: {50,
    // 100, 10000} gives 10000 ms, so 10 s; {1, 100, 10} gives 990 ms, so 1 s; {25, 6000, 1000}
    // gives 239000 ms, so 3 min 59 s; {10, 100000, 1000} gives 9999 s, shown as 2 h 46 min with
    // the seconds dropped. Zero done or zero elapsed shows the still-calculating text.
    const struct {
        int done, total;
        long long elapsedMs;
        const char* text;
    } cases[] = {
        {0, 100, 5000, "剩余时间：计算中"},
        {10, 100, 0, "剩余时间：计算中"},
        {50, 100, 10000, "剩余时间：10 秒"},
        {1, 100, 10, "剩余时间：1 秒"},        // 0.99 s rounds up
        {100, 100, 60000, "剩余时间：0 秒"},
        {25, 6000, 1000, "剩余时间：3 分 59 秒"},
        {10, 100000, 1000, "剩余时间：2 小时 46 分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeLeftText(c.done, c.total, c.elapsedMs), QString::fromUtf8(c.text)) << c.done << " " << c.total;
}

}  // namespace kvm
