#include "karaoke/lyric_maker_dialog.h"

#include <QPushButton>
#include <QDir>
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTest>

#include "album/binding.h"
#include "album/karaoke_rows.h"
#include "lyrics/ksc_reader.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "shell/main_window_fixture.h"
#include "tone_mp3.h"

namespace kvm {

namespace {

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// A person times three lines by tapping the space bar while the song plays
// (on a clock the test moves), then the words of the first line, and adds
// the result to the album.
class LyricMakerTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        start();
        ASSERT_TRUE(startedOk);
        test::ToneMp3 tone;
        tone.seconds = 12.0;
        song = pf.path(QStringLiteral("songs/歌.mp3"));
        pf.write(QStringLiteral("songs/readme"), "");
        QString error;
        ASSERT_TRUE(test::writeToneMp3(song, tone, &error)) << error.toStdString();
        Table& music = windows->main->board().table(audio::kMusicTable);
        music.addRow(audio::musicRowCells(1, song, 12000));
        dialog = std::make_unique<audio::LyricMakerDialog>(windows->main->board(), windows->main->paths(),
                                                          audio::AudioPlayer::Output::Silent);
        dialog->player().setSilentClock([this] { return now; });
        dialog->tell = [this](const QString& text) { told << text; };
        dialog->ask = [this](const QString& question) {
            asked << question;
            return answer;
        };
        dialog->chooseSaveFile = [this](const QString& suggested, const QString&) {
            suggestedFiles << suggested;
            return pf.path(QStringLiteral("songs/歌.lrc"));
        };
    }
    void at(qint64 ms) {
        now = 100000 + ms;
        dialog->player().poll();
    }
    void space(QEvent::Type type) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(dialog.get(), &e);
    }

    QString song;
    std::unique_ptr<audio::LyricMakerDialog> dialog;
    qint64 now = 100000;
    QStringList told, asked, suggestedFiles;
    bool answer = true;
};

TEST_F(LyricMakerTest, TapsLinesAndWordsAndAddsThemToTheAlbum) {
    Board& main = windows->main->board();
    dialog->start();
    ASSERT_TRUE(dialog->player().isOpen()) << told.join(QLatin1Char('\n')).toStdString();
    dialog->useTypedText(QStringLiteral("第一句\n\n第二[word]\n第三句"));
    ASSERT_EQ(dialog->draft().lines.size(), 3u);

    // Play, then tap at three moments.
    dialog->player().play();
    for (qint64 ms : {1500, 4200, 7000}) {
        at(ms);
        space(QEvent::KeyPress);
        space(QEvent::KeyRelease);
    }
    const auto& lines = dialog->draft().lines;
    EXPECT_EQ(lines[0].startMs, 1500);
    EXPECT_EQ(lines[1].startMs, 4200);
    EXPECT_EQ(lines[2].startMs, 7000);
    EXPECT_TRUE(dialog->unsaved());

    // The preview shows what the album will show at that moment: a line
    // from its stamp on.
    dialog->show();
    dialog->player().pause();
    for (auto [ms, shown] : {std::pair{1400, ""}, {1500, "第一句"}, {4100, "第一句"}, {4200, "第二word"}}) {
        dialog->player().seek(ms);
        dialog->tick();
        EXPECT_EQ(dialog->shownLine(), QString::fromUtf8(shown)) << ms;
    }
    dialog->setWordMode(true);

    // Words of line 2 ("第", "二", "word"): held from press to release.
    dialog->player().seek(4200);
    dialog->player().play();
    QTableWidget* list = dialog->findChild<QTableWidget*>(QStringLiteral("ListView_geci_zhizuo"));
    ASSERT_NE(list, nullptr);
    list->selectRow(1);
    const qint64 from = now;
    for (auto [press, release] : {std::pair{0, 300}, {400, 700}, {800, 1500}}) {
        at(from - 100000 + press);
        space(QEvent::KeyPress);
        at(from - 100000 + release);
        space(QEvent::KeyRelease);
    }
    EXPECT_TRUE(lines[1].wordsTimed());
    EXPECT_EQ(lines[1].unitMs, (std::vector<int>{400, 400, 700}));

    // Closing with unsaved timing asks; "取消" keeps the dialog's work.
    answer = false;
    dialog->closeCommand();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    answer = true;

    ASSERT_TRUE(dialog->saveAndAdd()) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(suggestedFiles.value(0), pf.path(QStringLiteral("songs/歌.lrc")));
    EXPECT_EQ(fileText(pf.path(QStringLiteral("songs/歌.lrc"))),
              QStringLiteral("[ti:歌]\n[00:01.50]第一句\n[00:04.20]第二word\n[00:07.00]第三句\n"));
    // The lyric is in the album, bound to the song; the karaoke file too.
    const Table& lyrics = main.table(audio::kLyricTable);
    ASSERT_EQ(lyrics.count(), 1);
    EXPECT_EQ(audio::lyricOfSong(main, 0), std::optional<int>(0));
    const Table& karaoke = main.table(audio::kKaraokeTable);
    ASSERT_EQ(karaoke.count(), 1);
    audio::KscFile ksc;
    QString error;
    ASSERT_TRUE(audio::readKscFile(karaoke.cell(0, audio::kKscPath), audio::ChineseScript::Simplified, &ksc, &error));
    ASSERT_EQ(ksc.lines.size(), 1u);
    EXPECT_EQ(ksc.lines[0].units, (QStringList{"第", "二", "word"}));
    EXPECT_FALSE(dialog->unsaved());

    // Saving again over the files asks first; "取消" leaves them as they are.
    answer = false;
    asked.clear();
    dialog->nudgeSelected(100);
    EXPECT_FALSE(dialog->saveLrc(pf.path(QStringLiteral("songs/歌.lrc"))));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(fileText(pf.path(QStringLiteral("songs/歌.lrc"))).contains(QStringLiteral("[00:04.20]")));
}

// "保存LRC..." beside a song that already has its lyric (as the shipped
// sample has) proposes a new name; "取消" on the replace question goes back
// to the save dialog; the save says where the file went.
TEST_F(LyricMakerTest, SavingProposesANewNameAndAsksBeforeReplacing) {
    pf.write(QStringLiteral("songs/歌.lrc"), "[00:01.00]sample\n");
    dialog->start();
    dialog->useTypedText(QStringLiteral("一\n二"));
    dialog->player().play();
    at(1500);
    dialog->stampLine();
    at(3000);
    dialog->stampLine();
    dialog->show();

    QStringList answers{pf.path(QStringLiteral("songs/歌.lrc")), pf.path(QStringLiteral("songs/新.lrc"))};
    dialog->chooseSaveFile = [&](const QString& suggested, const QString&) {
        suggestedFiles << suggested;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    answer = false;  // "取消" on the replace question
    QPushButton* save = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("保存LRC...")) save = b;
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);

    ASSERT_EQ(suggestedFiles.size(), 2) << "the dialog comes back after 取消";
    EXPECT_EQ(suggestedFiles[0], pf.path(QStringLiteral("songs/歌(2).lrc")));
    EXPECT_EQ(suggestedFiles[1], pf.path(QStringLiteral("songs/歌.lrc")));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(fileText(pf.path(QStringLiteral("songs/歌.lrc"))), QStringLiteral("[00:01.00]sample\n"));
    EXPECT_TRUE(fileText(pf.path(QStringLiteral("songs/新.lrc"))).contains(QStringLiteral("[00:03.00]二")));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), QStringLiteral("歌词已保存到：%1").arg(QDir::toNativeSeparators(pf.path(QStringLiteral("songs/新.lrc")))));
}

TEST_F(LyricMakerTest, BadInputIsNamedAndChangesNothing) {
    dialog->start();
    dialog->useTypedText(QStringLiteral("一\n二"));
    pf.write(QStringLiteral("big.lrc"), QByteArray(5 * 1024 * 1024, 'a'));
    EXPECT_FALSE(dialog->importFile(pf.path(QStringLiteral("big.lrc"))));
    EXPECT_TRUE(told.last().contains(QStringLiteral("big.lrc")));
    EXPECT_EQ(dialog->draft().lines.size(), 2u);
    pf.write(QStringLiteral("broken.mp3"), "not a song");
    EXPECT_FALSE(dialog->chooseOtherSong(pf.path(QStringLiteral("broken.mp3"))));
    EXPECT_TRUE(dialog->player().isOpen());
    // Nothing stamped: nothing to save.
    EXPECT_FALSE(dialog->saveLrc(pf.path(QStringLiteral("x.lrc"))));
    EXPECT_FALSE(QFile::exists(pf.path(QStringLiteral("x.lrc"))));
}

// A lyric imported after one with tags has its own tags only; a click on
// the line already selected starts the taps there again.
TEST_F(LyricMakerTest, ImportsKeepNoOldTagsAndAClickOnTheSelectedLineTapsThere) {
    dialog->start();
    dialog->show();
    pf.write(QStringLiteral("tagged.lrc"), "[ti:First]\n[ar:Singer]\n[al:Album]\n[00:01.00]x\n");
    pf.write(QStringLiteral("plain.txt"), "一\n二\n三\n");
    ASSERT_TRUE(dialog->importFile(pf.path(QStringLiteral("tagged.lrc"))));
    EXPECT_EQ(dialog->draft().artist, QStringLiteral("Singer"));
    ASSERT_TRUE(dialog->importFile(pf.path(QStringLiteral("plain.txt"))));
    EXPECT_EQ(dialog->draft().title, QStringLiteral("歌"));
    EXPECT_TRUE(dialog->draft().artist.isEmpty());
    EXPECT_TRUE(dialog->draft().album.isEmpty());

    QTableWidget* list = dialog->findChild<QTableWidget*>(QStringLiteral("ListView_geci_zhizuo"));
    ASSERT_NE(list, nullptr);
    const auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row, 1)).center());
    };
    dialog->player().play();
    at(1000);
    dialog->stampLine();
    at(2000);
    dialog->stampLine();
    click(0);  // selects line 1 and taps from there
    ASSERT_EQ(list->currentRow(), 0);
    at(3000);
    dialog->stampLine();
    click(0);  // already selected
    at(4000);
    dialog->stampLine();
    const auto& lines = dialog->draft().lines;
    EXPECT_EQ(lines[0].startMs, 4000);
    EXPECT_EQ(lines[1].startMs, 2000);
    EXPECT_FALSE(lines[2].stamped());

    ASSERT_TRUE(dialog->saveLrc(pf.path(QStringLiteral("new.lrc"))));
    EXPECT_EQ(fileText(pf.path(QStringLiteral("new.lrc"))), QStringLiteral("[ti:歌]\n[00:02.00]二\n[00:04.00]一\n"));
}

}  // namespace kvm
