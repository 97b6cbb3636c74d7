/*
 * Tests the cleanups of the program's working tree and the building of paths. purgeMedia and
 * removeTree are tested alone. cleanWorkingTreeAtStart and cleanWorkingTreeAtExit are checked
 * against the folder and file lists in tree::, and WorkPaths joins a root, a relative name and an
 * extension. Each test fills a fresh ProgramFolder and then checks which paths still exist.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "core/folder_ops.h"
#include "core/ini_file.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "test_support.h"

namespace kvm {

// Only bmp, mp3, lrc and jpg in all-lowercase or all-uppercase form go, in subfolders too. Mixed
// case, jpeg and other types stay, and so do the folders.
TEST(PurgeMedia, OnlyTheEightExactFormsGo) {
    test::ProgramFolder pf;
    const char* gone[] = {"a.BMP", "a.bmp", "b.MP3", "b.mp3", "c.LRC", "c.lrc", "d.JPG", "sub/deep/d.jpg"};
    const char* kept[] = {"e.Jpg", "e.jPG", "f.jpeg", "g.png", "h.ksc", "i.Mp3", "noext", "sub/keep.txt"};
    for (const char* f : gone) pf.write(QStringLiteral("pictrue/") + f, "x");
    for (const char* f : kept) pf.write(QStringLiteral("pictrue/") + f, "x");
    purgeMedia(pf.path(QStringLiteral("pictrue")));
    for (const char* f : gone) EXPECT_FALSE(pf.exists(QStringLiteral("pictrue/") + f)) << f;
    for (const char* f : kept) EXPECT_TRUE(pf.exists(QStringLiteral("pictrue/") + f)) << f;
    EXPECT_TRUE(QFileInfo(pf.path(QStringLiteral("pictrue/sub/deep"))).isDir());  // folders stay
}

TEST(RemoveTree, RemovesNestedContentAndIgnoresMissingFolders) {
    test::ProgramFolder pf;
    pf.write(QStringLiteral("t/a/b/c.txt"), "x");
    pf.write(QStringLiteral("t/d.txt"), "x");
    removeTree(pf.path(QStringLiteral("t")));
    EXPECT_FALSE(pf.exists(QStringLiteral("t")));
    removeTree(pf.path(QStringLiteral("never-there")));  // no error
}

// pf is declared before paths, so it exists when paths is built from its location.
class StartCleaning : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    WorkPaths paths{pf.path()};
};

TEST_F(StartCleaning, BringsTheWorkingTreeIntoACleanState) {
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_0.png"), "old");
    pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1/w_j_1.rar"), "old");
    pf.write(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0.rar"), "old");
    pf.write(QStringLiteral("smxcwjj/wj_yl_xg_1/x.rar"), "old");
    pf.write(QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/a.png"), "old");
    pf.write(QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/1/1.png"), "frame");
    for (const QString& f : tree::transientFiles()) pf.write(f, "old");
    pf.write(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar"), "shipped");
    pf.write(QStringLiteral("smxcwjj/wj_0_or_2/wjj_01/a.rar"), "shipped");

    // An empty result means every thumbnail folder could be created.
    EXPECT_TRUE(cleanWorkingTreeAtStart(paths).isEmpty());

    for (const QString& f : tree::thumbnailFolders()) {
        EXPECT_TRUE(QFileInfo(paths.path(f)).isDir()) << f.toStdString();
        EXPECT_TRUE(QDir(paths.path(f)).isEmpty()) << f.toStdString();
    }
    for (const QString& f : tree::startRemovedFolders()) EXPECT_FALSE(pf.exists(f)) << f.toStdString();
    for (const QString& f : tree::transientFiles()) EXPECT_FALSE(pf.exists(f)) << f.toStdString();
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar")));
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/wj_0_or_2/wjj_01/a.rar")));
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/1/1.png")));
}

// pictrue keeps keep.Jpg because its mixed case is not one of the purged forms; the listed folders
// that were never there are not created.
TEST_F(StartCleaning, ExportFoldersArePurgedButNeverCreated) {
    pf.write(QStringLiteral("pictrue/xiangpian_1pic.bmp"), "x");
    pf.write(QStringLiteral("pictrue/keep.Jpg"), "x");
    pf.write(QStringLiteral("start dvd/a.JPG"), "x");
    pf.write(QStringLiteral("run/song.mp3"), "x");
    cleanWorkingTreeAtStart(paths);
    EXPECT_FALSE(pf.exists(QStringLiteral("pictrue/xiangpian_1pic.bmp")));
    EXPECT_TRUE(pf.exists(QStringLiteral("pictrue/keep.Jpg")));
    EXPECT_FALSE(pf.exists(QStringLiteral("start dvd/a.JPG")));
    EXPECT_FALSE(pf.exists(QStringLiteral("run/song.mp3")));
    for (const char* absent : {"tupian", "yinyue", "mp3", "geci", "lrc", "file", "start vcd", "start svcd", "folder"})
        EXPECT_FALSE(pf.exists(QString::fromUtf8(absent))) << absent;
}

// folder.ini names, under section folder and key folder, a subfolder of folder to remove. An empty
// value, another section or no file removes nothing, and the ini itself stays.
TEST_F(StartCleaning, FolderIniNamesTheCopyToRemove) {
    struct Case {
        const char* ini;         // folder.ini content, or nullptr for no file
        bool photoCopyRemoved;
    };
    const Case cases[] = {
        {"[folder]\r\nfolder=a.jpg\r\n", true},
        {"[folder]\r\nfolder=\r\n", false},
        {"[other]\r\nfolder=a.jpg\r\n", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(no ini)");
        // Reset each round, since an earlier round may have removed the copy.
        removeTree(pf.path(QStringLiteral("folder")));
        pf.write(QStringLiteral("folder/a.jpg/a.jpg"), "photo");
        if (c.ini) pf.write(QStringLiteral("folder/folder.ini"), c.ini);
        cleanWorkingTreeAtStart(paths);
        EXPECT_EQ(!pf.exists(QStringLiteral("folder/a.jpg")), c.photoCopyRemoved);
        if (c.ini) EXPECT_TRUE(pf.exists(QStringLiteral("folder/folder.ini")));
    }
}

TEST_F(StartCleaning, FolderIniCannotReachOutsideTheExportFolder) {
    pf.write(QStringLiteral("precious/keep.txt"), "x");
    // Values that climb out with '..', in either slash style, must leave precious untouched under
    // both start and exit cleaning.
    for (const char* value : {"../precious", "..", "sub/../../precious", "..\\precious"}) {
        IniFile ini;
        ini.setValue(QStringLiteral("folder"), QStringLiteral("folder"), QString::fromLatin1(value));
        QDir().mkpath(pf.path(QStringLiteral("folder")));
        ini.save(pf.path(QStringLiteral("folder/folder.ini")));
        cleanWorkingTreeAtStart(paths);
        cleanWorkingTreeAtExit(paths);
        EXPECT_TRUE(pf.exists(QStringLiteral("precious/keep.txt"))) << value;
        EXPECT_TRUE(pf.exists(QStringLiteral("folder/folder.ini"))) << value;
    }
}

TEST_F(StartCleaning, AThumbnailFolderThatCannotBeCreatedIsReportedNotWaitedForForever) {
    // A file where the folder tree should be makes the folder impossible,
    // even for a user who may write anywhere.
    pf.write(QStringLiteral("smxcwjj/tp_wj"), "in the way");
    // The call returns a list of the paths it could not create instead of waiting; here three
    // fail, the first ending in smxcwjj/tp_wj/tp_slt_1/.
    const QStringList failed = cleanWorkingTreeAtStart(paths);
    ASSERT_EQ(failed.size(), 3);
    EXPECT_TRUE(failed[0].endsWith(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/")));
}

// Exit cleaning removes the working folders and tp_load_1.rar and purges pictrue. It keeps wjj_01,
// wjj_02, the wj_x_g_c_l_0 frame and the mixed-case b.jPg.
TEST(ExitCleaning, RemovesWorkingFoldersAndKeepsTheLibrary) {
    test::ProgramFolder pf;
    WorkPaths paths(pf.path());
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/a.png"), "x");
    pf.write(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0.rar"), "x");
    pf.write(QStringLiteral("smxcwjj/wj_0_or_2/wjj_00_j_y/wjj_00_j_y.ini"), "x");
    pf.write(QStringLiteral("smxcwjj/wj_0_or_2/wjj_01/m.rar"), "x");
    pf.write(QStringLiteral("smxcwjj/wj_0_or_2/wjj_02/d.rar"), "x");
    pf.write(QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/1/1.png"), "x");
    pf.write(QStringLiteral("smxcwjj/tp_load/tp_load_1.rar"), "x");
    pf.write(QStringLiteral("pictrue/a.bmp"), "x");
    pf.write(QStringLiteral("pictrue/b.jPg"), "x");
    cleanWorkingTreeAtExit(paths);
    for (const char* gone : {"smxcwjj/tp_wj", "smxcwjj/tp_wjj", "smxcwjj/wj_0_or_2/wjj_00_j_y",
                             "smxcwjj/tp_load/tp_load_1.rar", "pictrue/a.bmp"})
        EXPECT_FALSE(pf.exists(QString::fromLatin1(gone))) << gone;
    for (const char* kept : {"smxcwjj/wj_0_or_2/wjj_01/m.rar", "smxcwjj/wj_0_or_2/wjj_02/d.rar",
                             "smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/1/1.png", "pictrue/b.jPg"})
        EXPECT_TRUE(pf.exists(QString::fromLatin1(kept))) << kept;
}

TEST(WorkPaths, ExtensionFieldsFollowTheBoard) {
    WorkPaths plain(QStringLiteral("/opt/k"));
    // With no board, index 2 gives .rar, appended to root plus name.
    EXPECT_EQ(plain.path(QStringLiteral("smxcwjj/tp_load/tp_load_1"), 2), QStringLiteral("/opt/k/smxcwjj/tp_load/tp_load_1.rar"));
    EXPECT_EQ(plain.extension(5), QStringLiteral(".jpg"));
    EXPECT_EQ(plain.extension(6), QStringLiteral(".png"));
}

}  // namespace kvm

#include "core/board.h"
#include "core/main_board.h"

namespace kvm {
TEST(WorkPaths, CurrentExtensionTextIsAppended) {
    Board main(QStringLiteral("TForm1"));
    defineMainBoard(main);
    // The root is given with a trailing slash, yet the paths below show a single slash before a/b.
    WorkPaths paths(QStringLiteral("/opt/k/"), &main);
    EXPECT_EQ(paths.path(QStringLiteral("a/b"), 1), QStringLiteral("/opt/k/a/b.rar"));
    // Index 1 reads Edit_kuozhanming_1, so changing that field changes the very next path built.
    main.setText(QStringLiteral("Edit_kuozhanming_1"), QStringLiteral(".swf"));
    EXPECT_EQ(paths.path(QStringLiteral("a/b"), 1), QStringLiteral("/opt/k/a/b.swf"));
}
}  // namespace kvm
