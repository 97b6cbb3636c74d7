#include <QCheckBox>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app_windows.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "photos/add_photos_window.h"
#include "photos/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "production/mcl_test_media.h"
#include "production/production_window.h"
#include "production/settings_dialogs.h"
#include "test_support.h"

namespace kvm {

class MakeCommand : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    std::unique_ptr<AppWindows> w;
    QStringList messages;
    QStringList opened;

    void SetUp() override {
        test::writeSmallAlbumContent(pf);
        w = createWindows(pf.path());
        w->main->endProcess = [](int) {};
        w->main->screenSize = [] { return QSize(1366, 768); };
        w->messageBox->presenter = [this](const QString& t) { messages << t; };
        ASSERT_TRUE(w->main->runStartup());
        w->addPhotos->runDownStepMs = w->addPhotos->closingPauseMs = 1;
        w->production->startDelayMs = 1;
        w->production->completionDelayMs = 10;
        w->production->openFolder = [this](const QString& f) { opened << f; };
    }
    void addPhoto() {
        const QString photo = pf.path(QStringLiteral("in/p.jpg"));
        test::writeFile(photo, test::makeJpeg({1600, 900}));
        w->main->choosePhotos = [photo] { return QStringList{photo}; };
        w->main->addPhotosCommand();
        ASSERT_EQ(w->main->board().table(photos::kPhotoTable).count(), 1);
    }
    // Answers the output size dialog with "开始制作" (or its close label).
    void answerSizeDialog(bool start) {
        QTimer::singleShot(0, w->outputSize.get(), [this, start] {
            if (start) w->outputSize->accept();
            else w->outputSize->closeCommand();
        });
    }
};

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
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(MakeCommand, MakesTheAlbumAndStopsWhenAsked) {
    addPhoto();
    const QString out = pf.path(QStringLiteral("album"));
    w->main->chooseOutput = [&](const QString& kind, const QString&) {
        EXPECT_EQ(kind, QStringLiteral("AVI"));
        return out;
    };
    answerSizeDialog(true);
    w->main->makeCommand(QStringLiteral("AVI"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const test::MediaInfo made = test::probeMedia((out + QStringLiteral(".avi")).toStdString());
    EXPECT_EQ(made.frames, 200);
    EXPECT_TRUE(w->production->logLines().contains(QStringLiteral("Conversion ended.")));

    // Stop after a few frames with the open-folder box checked: the folder
    // opens once, the window closes, and what was made still plays.
    const QString stopped = pf.path(QStringLiteral("stopped"));
    w->main->chooseOutput = [&](const QString&, const QString&) { return stopped; };
    QTimer::singleShot(0, w->outputSize.get(), [this] {
        w->outputSize->accept();
        QTimer::singleShot(1500, w->production.get(), [this] {
            w->production->findChild<QCheckBox*>(QStringLiteral("CheckBox_daikai_wenjianjia"))->setChecked(true);
            w->production->stopCommand();
        });
    });
    w->main->makeCommand(QStringLiteral("AVI"));
    EXPECT_EQ(opened, QStringList{QDir::cleanPath(pf.path())});
    EXPECT_TRUE(messages.isEmpty());
    const test::MediaInfo part = test::probeMedia((stopped + QStringLiteral(".avi")).toStdString());
    EXPECT_TRUE(part.opened);
    EXPECT_GT(part.frames, 0);
    EXPECT_LT(part.frames, 200);
}

}  // namespace kvm
