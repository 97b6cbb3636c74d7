/*
 * Tests the song–lyric binding rules on a Board's music and lyric tables. A bound song carries the
 * token of a lyric, a lyric's song-name cell names or counts its songs, and the music and lyric
 * list tables mirror these labels. The fixture builds numbered, unbound songs and lyrics and
 * rebuilds both lists, and expectConsistent checks the invariants after each change. The tests
 * cover manual binding and unbinding, auto-binding by position, pairByPosition, lyricOfSong's
 * choice among equal tokens and the tile hint lines. They also cover planBindingCommand's choice
 * of step from the selection fields, and the confirm and picker windows driven through their
 * presenter callbacks.
 */
#include "album/binding.h"

#include <gtest/gtest.h>

#include <QSet>

#include "core/board.h"
#include "core/main_board.h"
#include "media/binding_windows.h"
#include "shell/hint_items.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "test_support.h"

namespace kvm::audio {
namespace {

class BindingTest : public ::testing::Test {
protected:
    Board main{QStringLiteral("TForm1")};
    // These references are taken from `main`, which is declared first and so is already
    // constructed when they bind.
    Table& music = main.table(kMusicTable);
    Table& lyrics = main.table(kLyricTable);

    // Each test starts from a main board with its fields defined.
    void SetUp() override { defineMainBoard(main); }

    // Songs "s1" ... and lyrics "l1" ..., unbound, with their lists.
    void album(int songs, int lyricCount) {
        // Paths like /m/s1.mp3 give the labels "s1", "s2", and so on. The 60000 ms length shows as
        // 00:01:00 in the hints.
        for (int i = 1; i <= songs; ++i)
            music.addRow(musicRowCells(i, QStringLiteral("/m/s%1.mp3").arg(i), 60000));
        for (int i = 1; i <= lyricCount; ++i) lyrics.addRow(lyricRowCells(i, QStringLiteral("/l/l%1.lrc").arg(i)));
        // The list tables are rebuilt so they match the rows just added; the checks on labels read
        // these lists.
        rebuildMusicList(main);
        rebuildLyricList(main);
    }
    QString songToken(int s) const { return music.cell(s, kMusicToken); }
    QString lyricToken(int l) const { return lyrics.cell(l, kLyricToken); }
    // The lyric list's song column and the music list's lyric column hold what each side shows
    // about its partner.
    QString lyricLabel(int l) { return main.table(kLyricList).cell(l, kLyricListSong); }
    QString songLabel(int s) { return main.table(kMusicList).cell(s, kMusicListLyric); }

    // The invariants every operation keeps: a song's token is "wu" or some
    // lyric's, a lyric no song carries is "wu", lists mirror the tables.
    void expectConsistent() {
        for (int s = 0; s < music.count(); ++s) {
            // An unbound song must also have no lyric name.
            if (songToken(s) == kNoValue) {
                EXPECT_EQ(music.cell(s, kMusicLyricName), kNoValue) << s;
                continue;
            }
            bool found = false;
            // A bound song's token must be found on at least one lyric row.
            for (int l = 0; l < lyrics.count(); ++l) found = found || lyricToken(l) == songToken(s);
            EXPECT_TRUE(found) << "song " << s;
            EXPECT_EQ(songLabel(s), music.cell(s, kMusicLyricName)) << s;
        }
        for (int l = 0; l < lyrics.count(); ++l) {
            int carriers = 0;
            for (int s = 0; s < music.count(); ++s) carriers += songToken(s) == lyricToken(l) ? 1 : 0;
            // Only a lyric with a token is required to have carriers; a lyric without one may have
            // none.
            if (lyricToken(l) != kNoValue) {
                EXPECT_GT(carriers, 0) << "lyric " << l;
            }
            // shownSongOfLyric turns the stored song-name cell into what the list shows, so a
            // stored "wu" appears as the unbound label, as at 712–713.
            EXPECT_EQ(lyricLabel(l), shownSongOfLyric(lyrics.cell(l, kLyricSongName))) << l;
        }
    }
};

TEST_F(BindingTest, ASharedLyricCountsItsSongsAndFollowsEveryUnbind) {
    album(2, 1);
    bindSongToLyric(main, 0, 0);
    EXPECT_EQ(lyricLabel(0), "s1");
    EXPECT_EQ(songLabel(0), "l1");
    // Binding a second song to the same lyric reuses its token. The lyric's song name becomes a
    // count (2) instead of one song's name.
    bindSongToLyric(main, 1, 0);
    EXPECT_EQ(songToken(1), songToken(0)) << "the lyric's token is reused";
    EXPECT_EQ(lyricToken(0), songToken(0));
    EXPECT_EQ(lyrics.cell(0, kLyricSongName), "绑定2个音乐");
    EXPECT_EQ(lyricLabel(0), "绑定2个音乐");
    expectConsistent();

    // With one of two carriers left, the lyric's label falls back to the remaining song's name,
    // s2.
    unbindSong(main, 0);
    EXPECT_EQ(songToken(0), "wu");
    EXPECT_EQ(songLabel(0), "未绑定歌词");
    EXPECT_EQ(lyricLabel(0), "s2");
    expectConsistent();

    // When the last carrier goes, the lyric's token and its stored song name both return to "wu".
    unbindSong(main, 1);
    EXPECT_EQ(lyricToken(0), "wu");
    EXPECT_EQ(lyrics.cell(0, kLyricSongName), "wu");
    EXPECT_EQ(lyricLabel(0), "未绑定音乐");
    expectConsistent();
}

TEST_F(BindingTest, RebindingMovesTheSongAndUnbindingALyricFreesAllItsSongs) {
    album(3, 2);
    bindSongToLyric(main, 0, 0);
    bindSongToLyric(main, 1, 1);
    bindSongToLyric(main, 2, 1);
    EXPECT_NE(lyricToken(0), lyricToken(1)) << "two lyrics bound one after the other stay apart";

    // Moving s1 to l2 leaves l1 with no carriers, so its token is dropped and l2 now counts all
    // three songs.
    bindSongToLyric(main, 0, 1);  // s1 leaves l1
    EXPECT_EQ(lyricToken(0), "wu");
    EXPECT_EQ(lyricLabel(0), "未绑定音乐");
    EXPECT_EQ(lyricLabel(1), "绑定3个音乐");
    expectConsistent();

    // Unbinding a lyric frees every song that carried its token.
    unbindLyric(main, 1);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(songToken(s), "wu") << s;
        EXPECT_EQ(songLabel(s), "未绑定歌词") << s;
    }
    expectConsistent();
}

TEST_F(BindingTest, AutoBindPairsByPositionAndCountsTheSongsLeftOver) {
    // Only more songs than lyrics yields a message, counting the songs left over (5 − 3 = 2);
    // extra lyrics simply stay unbound.
    const struct {
        int songs, lyricCount;
        const char* message;
    } cases[] = {
        {5, 3, "添加的歌词数量与添加的音乐数量不一致,还有 2 个音乐没有绑定"},
        {3, 5, ""},
        {3, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.songs << " songs, " << c.lyricCount << " lyrics");
        music.clear();
        lyrics.clear();
        album(c.songs, c.lyricCount);
        bindSongToLyric(main, 2, 0);  // a hand-made binding auto-bind replaces
        // Passing −1 as the current row runs auto-binding over the whole album. The returned text
        // is the message for the user, empty when every song got a lyric.
        EXPECT_EQ(runBindingMode(main, kAutoBindMode, -1), QString::fromUtf8(c.message));
        QSet<QString> tokens;
        for (int s = 0; s < c.songs; ++s) {
            // Song s pairs with lyric s; songs past the last lyric stay unbound.
            if (s < c.lyricCount) {
                EXPECT_EQ(songToken(s), lyricToken(s)) << s;
                EXPECT_EQ(songLabel(s), QStringLiteral("l%1").arg(s + 1));
                tokens.insert(songToken(s));
            } else {
                EXPECT_EQ(songToken(s), "wu") << s;
            }
        }
        // Each pair gets its own token, so the distinct tokens number min(songs, lyrics).
        EXPECT_EQ(tokens.size(), std::min(c.songs, c.lyricCount)) << "one token per pair";
        expectConsistent();
    }
}

TEST_F(BindingTest, PositionPairingOnlyTouchesFreeRows) {
    album(2, 2);
    // Song 1 is bound to lyric 0, so positions 0 and 1 each have one side taken.
    bindSongToLyric(main, 1, 0);
    // pairByPosition(i) pairs song i with lyric i only when both exist and are free; otherwise it
    // returns false and changes nothing, as checked just below.
    EXPECT_FALSE(pairByPosition(main, 0));  // lyric 1 is taken
    EXPECT_FALSE(pairByPosition(main, 1));  // song 2 is taken
    EXPECT_FALSE(pairByPosition(main, 2));  // no such rows
    EXPECT_EQ(songToken(0), "wu");
    EXPECT_EQ(lyricToken(1), "wu");
    // After unbinding everything, position 1 has both rows free and pairs.
    unbindAll(main);
    EXPECT_TRUE(pairByPosition(main, 1));
    EXPECT_EQ(songLabel(1), "l2");
    EXPECT_EQ(lyricLabel(1), "s2");
    expectConsistent();
}

TEST_F(BindingTest, ProductionTakesTheLastLyricCarryingTheToken) {
    album(2, 3);
    bindSongToLyric(main, 0, 0);
    // lyricOfSong gives the row of the lyric that carries the song's token, and nullopt for an
    // unbound song.
    EXPECT_EQ(lyricOfSong(main, 0), 0);
    EXPECT_EQ(lyricOfSong(main, 1), std::nullopt);
    lyrics.setCell(2, kLyricToken, songToken(0));  // equal tokens: the later row wins
    EXPECT_EQ(lyricOfSong(main, 0), 2);
}

TEST_F(BindingTest, TileHintsTellTheBindingState) {
    album(2, 1);
    bindSongToLyric(main, 1, 0);
    // Both songs are bound to l1, so the lyric hint shows the count text instead of one song's
    // name.
    bindSongToLyric(main, 0, 0);
    using Lines = HintLines;
    const auto musicHint = [this](int row) { return itemHintLines(HintItem::Music, main, row); };
    const auto lyricHint = [this](int row) { return itemHintLines(HintItem::Lyric, main, row); };
    // The hint shows the 60000 ms length as 00:01:00, the type as the upper-cased extension and
    // the number 1-based.
    EXPECT_EQ(musicHint(1), Lines({{"音乐时长：", "00:01:00"},
                                   {"音乐类型：", ".MP3"},
                                   {"音乐序号：", "2"},
                                   {"绑定状态：", "已绑定歌词"},
                                   {"绑定歌词：", "l1"},
                                   {"音乐名称：", "s2"}}));
    EXPECT_EQ(lyricHint(0), Lines({{"歌词类型：", ".LRC"},
                                   {"歌词序号：", "1"},
                                   {"歌词名称：", "l1"},
                                   {"绑定状态：", "已绑定音乐"},
                                   {"绑定音乐：", "绑定2个音乐"}}));
    unbindLyric(main, 0);
    // Entries 3 and 4 are the binding status and the bound partner; after unbinding, both show
    // their unbound texts.
    EXPECT_EQ(musicHint(0)[3].second, "未绑定歌词");
    EXPECT_EQ(musicHint(0)[4].second, "无");
    EXPECT_EQ(lyricHint(0)[3].second, "未绑定音乐");
    EXPECT_EQ(lyricHint(0)[4].second, "无");
}

TEST_F(BindingTest, CommandsCheckSongsLyricsAndTheSelection) {
    using C = BindingCommand;
    using K = BindingStep;
    // Each side reads its own area's selection; a photo tile selected
    // (row 0 of the photo area, set in every case) never stands in for it.
    const struct {
        // "wu" in a selection field means nothing is selected, and a row past the table ("5")
        // counts as not selected too. `current` is the selected row handed on to a Confirm or
        // Picker step, or −1 when the command works on no single row.
        C command;
        int songs, lyricCount;
        const char* songSelected;   // Edit_xiangpian_down_id_yinyue
        const char* lyricSelected;  // Edit_xiangpian_down_id_geci
        BindingStep::Kind kind;
        const char* text;  // message, or mode
        int current;
    } cases[] = {
        {C::BindSong, 0, 1, "0", "wu", K::Nothing, "", -1},
        {C::BindSong, 1, 0, "0", "wu", K::Message, "没有找到歌词文件！", -1},
        {C::BindSong, 1, 1, "wu", "0", K::Message, "没有选中音乐文件！", -1},
        {C::BindSong, 2, 1, "1", "wu", K::Picker, "yinyue_bangding", 1},
        {C::UnbindSong, 1, 1, "wu", "wu", K::Message, "没有选中音乐文件！", -1},
        {C::UnbindSong, 2, 1, "5", "wu", K::Message, "没有选中音乐文件！", -1},
        {C::UnbindSong, 2, 1, "1", "0", K::Confirm, "dangejiechubangding_yinyue", 1},
        {C::UnbindSong, 2, 1, "0", "wu", K::Confirm, "dangejiechubangding_yinyue", 0},
        {C::AutoBindSongs, 0, 1, "wu", "wu", K::Nothing, "", -1},
        {C::AutoBindSongs, 1, 0, "wu", "wu", K::Message, "没有找到歌词文件！", -1},
        {C::AutoBindSongs, 1, 1, "wu", "wu", K::Confirm, "zidongbangding", -1},
        {C::UnbindAllSongs, 1, 0, "wu", "wu", K::Nothing, "", -1},
        {C::UnbindAllSongs, 1, 1, "wu", "wu", K::Confirm, "quanbujiebang", -1},
        {C::BindLyric, 0, 1, "wu", "0", K::Message, "没有找到音乐文件！", -1},
        {C::BindLyric, 1, 0, "wu", "0", K::Nothing, "", -1},
        {C::BindLyric, 1, 2, "wu", "1", K::Picker, "geci_bangding", 1},
        {C::UnbindLyric, 1, 1, "0", "wu", K::Message, "没有选中歌词文件！", -1},
        {C::UnbindLyric, 1, 2, "wu", "5", K::Message, "没有选中歌词文件！", -1},
        {C::UnbindLyric, 1, 2, "0", "1", K::Confirm, "dangejiechubangding_geci", 1},
        {C::AutoBindLyrics, 0, 1, "wu", "wu", K::Message, "没有找到音乐文件！", -1},
        {C::AutoBindLyrics, 1, 0, "wu", "wu", K::Nothing, "", -1},
        {C::AutoBindLyrics, 1, 1, "wu", "wu", K::Confirm, "zidongbangding", -1},
        {C::UnbindAllLyrics, 0, 1, "wu", "wu", K::Nothing, "", -1},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        music.clear();
        lyrics.clear();
        album(c.songs, c.lyricCount);
        // The photo area always has row 0 selected, so any case that expects "not selected" shows
        // that this field is ignored.
        main.setText(QStringLiteral("Edit_xiangpian_down_id"), QStringLiteral("0"));
        main.setText(QStringLiteral("Edit_xiangpian_down_id_yinyue"), QString::fromLatin1(c.songSelected));
        main.setText(QStringLiteral("Edit_xiangpian_down_id_geci"), QString::fromLatin1(c.lyricSelected));
        // planBindingCommand only decides the step; nothing is bound or unbound here.
        const BindingStep step = planBindingCommand(main, c.command);
        EXPECT_EQ(step.kind, c.kind);
        const QString text = QString::fromUtf8(c.text);
        // A Message step is checked by its text, and Confirm and Picker steps by their mode and
        // row. A Nothing step is checked by its kind only.
        if (c.kind == K::Message) {
            EXPECT_EQ(step.message, text);
        } else if (c.kind == K::Confirm || c.kind == K::Picker) {
            EXPECT_EQ(step.mode, text);
            EXPECT_EQ(step.current, c.current);
        }
    }
}

TEST_F(BindingTest, ConfirmWindowRunsItsModeOnlyOnConfirm) {
    album(3, 2);
    QStringList messages;
    const Notify notify = [&](const QString& t) { messages << t; };
    BindingConfirmWindow confirm(main);
    BindingPickerWindow picker(main);
    confirm.notify = notify;

    // Cancelling the confirm box leaves every song unbound and sends no message.
    confirm.presenter = [&] { confirm.cancel(); };
    runBindingCommand(main, BindingCommand::AutoBindSongs, confirm, picker, notify);
    EXPECT_EQ(confirm.windowTitle(), "自动绑定");
    EXPECT_EQ(songToken(0), "wu");
    EXPECT_TRUE(messages.isEmpty());

    // Confirming auto-binds three songs to two lyrics, so one song is left over and reported
    // through notify.
    confirm.presenter = [&] { confirm.confirm(); };
    runBindingCommand(main, BindingCommand::AutoBindLyrics, confirm, picker, notify);
    EXPECT_EQ(songToken(1), lyricToken(1));
    EXPECT_EQ(messages, QStringList({"添加的歌词数量与添加的音乐数量不一致,还有 1 个音乐没有绑定"}));

    // Lyric 0 is selected. The presenter still confirms, so the unbind runs: song 0 is freed while
    // song 1 keeps lyric 1.
    main.setText(QStringLiteral("Edit_xiangpian_down_id_geci"), QStringLiteral("0"));
    runBindingCommand(main, BindingCommand::UnbindLyric, confirm, picker, notify);
    EXPECT_EQ(confirm.question(), "确定解除绑定吗？");
    EXPECT_EQ(lyricToken(0), "wu");
    EXPECT_EQ(songToken(0), "wu");
    EXPECT_EQ(songToken(1), lyricToken(1));
    expectConsistent();
}

TEST_F(BindingTest, PickerStaysOpenWithoutAChoiceAndBindsThePickedRow) {
    album(2, 3);
    QStringList messages;
    const Notify notify = [&](const QString& t) { messages << t; };
    BindingConfirmWindow confirm(main);
    BindingPickerWindow picker(main);
    picker.notify = notify;
    // Song row 1 is the one being bound.
    main.setText(QStringLiteral("Edit_xiangpian_down_id_yinyue"), QStringLiteral("1"));

    int shown = 0;
    // The presenter runs once while the picker is open. A confirm with no row picked reports the
    // missing choice and binds nothing, and the picker stays open for the real pick.
    picker.presenter = [&] {
        ++shown;
        EXPECT_EQ(picker.board().table(kLyricList).count(), 3);
        // A list row holds the number, the name and the extension.
        EXPECT_EQ(picker.board().table(kLyricList).row(2), QStringList({"3", "l3", ".lrc"}));
        picker.confirm();  // nothing picked
        EXPECT_EQ(messages, QStringList({"没有选中歌词文件！"}));
        EXPECT_EQ(songToken(1), "wu");
        picker.selectRow(2);
        picker.confirm();
    };
    runBindingCommand(main, BindingCommand::BindSong, confirm, picker, notify);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(songToken(1), lyricToken(2));
    EXPECT_EQ(songLabel(1), "l3");
    EXPECT_EQ(lyricLabel(2), "s2");

    // From the lyric side the picker lists the songs.
    picker.presenter = [&] {
        EXPECT_EQ(picker.board().table(kMusicList).count(), 2);
        EXPECT_EQ(picker.selectedRow(), -1) << "a new pick starts without a choice";
        picker.selectRow(0);
        picker.confirm();
    };
    // Lyric 2 already carries s2, so binding song 0 to it makes its label the count of 2.
    main.setText(QStringLiteral("Edit_xiangpian_down_id_geci"), QStringLiteral("2"));
    runBindingCommand(main, BindingCommand::BindLyric, confirm, picker, notify);
    EXPECT_EQ(songToken(0), lyricToken(2));
    EXPECT_EQ(lyricLabel(2), "绑定2个音乐");
    expectConsistent();
}

}  // namespace
}  // namespace kvm::audio
