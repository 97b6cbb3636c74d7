/*
 * Tests the album file format end to end: writing and reading it with writeAlbumFile,
 * readAlbumFile and loadAlbumFile, building a collected copy with collectAlbum, and finding media
 * again with locateMedia. sampleAlbum builds one AlbumData that holds a value of every kind. The
 * tests write it, sometimes damage the written file with alter, and then read it back or expect a
 * refusal. Each test works inside its own test::ProgramFolder. The checks are that a failed save
 * leaves the older file byte for byte, that a refused file is named in the error, and that a
 * failed load leaves its output untouched.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "albumfile/album_capture.h"
#include "albumfile/album_collect.h"
#include "albumfile/album_file.h"
#include "albumfile/album_open.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "test_support.h"

namespace kvm {

namespace {

using albumfile::AlbumData;

// Every kind of stored value appears at least once: board fields on two boards, a photo-table row,
// a line list, a media entry and a binary tile, so one equality check covers them all.
AlbumData sampleAlbum(const QString& photoPath) {
    AlbumData data;
    auto& main = data.boards[QStringLiteral("TForm1")];
    main.fields[QStringLiteral("Edit_VCDSVCDDVD_leixing")] = QStringLiteral("SVCD");
    main.fields[QStringLiteral("Edit_mobanleijia_sum")] = QStringLiteral("1");
    // The row starts as kColumnCount empty strings, so every column index set below is in range
    // and the unset columns round-trip as empty text.
    QStringList row(photos::kColumnCount);
    row[photos::kPath] = photoPath;
    row[photos::kWidth] = QStringLiteral("800");
    row[photos::kHeight] = QStringLiteral("600");
    row[photos::kFolder] = QStringLiteral("1");
    row[photos::kSlotPicture] = QStringLiteral("picture_1");
    row[photos::kTemplatePhotoCount] = QStringLiteral("1");
    row[photos::kFrameCount] = QStringLiteral("100");
    // The crop lies inside the 800 by 600 photo; the "crop outside" case moves it to 700,500,
    // where 700 + 400 = 1100 passes the width of 800.
    row[photos::kChosenCrop] = QStringLiteral("0,0,400,225");
    // The double quote, apostrophe and comma check that the cell encoding escapes them rather than
    // splitting or cutting the name.
    row[photos::kName] = QStringLiteral("引号\"和'逗号,");
    main.tables[photos::kPhotoTable] = {row};
    // The empty entry checks that empty strings in a line list survive the round trip.
    main.lines[QStringLiteral("list")] = {QStringLiteral("a"), QString()};
    data.boards[QStringLiteral("TMainForm")].fields[QStringLiteral("Edit_str_mulu1")] = QStringLiteral("kvm-program:x");
    // Each media entry pairs the absolute path used by the rows with the path relative to the
    // album folder.
    data.media.push_back({photoPath, QStringLiteral("in/a.jpg")});
    // The explicit length of 9 keeps the bytes after the embedded NUL; built from the literal
    // alone, the array would end at the NUL.
    data.tiles[QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_1.png")] = QByteArray("\x89PNG\0tile", 9);
    return data;
}

// Runs SQL on an album file, as a damaged or foreign file would look.
void alter(const QString& file, const QStringList& statements) {
    {
        // A named connection keeps this apart from any other connection. The QSqlDatabase and the
        // query live in an inner block, so they are destroyed before removeDatabase, which Qt
        // needs to drop the connection cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alter"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // ASSERT in a void helper only returns from alter, so a failed statement is reported but
        // the calling test goes on with the file as it stands.
        for (const QString& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("alter"));
}

}  // namespace

// Writes the sample album, reads it back and compares the whole structure with operator==.
TEST(AlbumFile, WritesAndReadsEveryKindOfValue) {
    test::ProgramFolder pf;
    const QString file = pf.path(QStringLiteral("a.kvmalbum"));
    const AlbumData data = sampleAlbum(pf.path(QStringLiteral("in/a.jpg")));
    QString error;
    ASSERT_TRUE(albumfile::writeAlbumFile(file, data, &error)) << error.toStdString();
    AlbumData back;
    ASSERT_TRUE(albumfile::readAlbumFile(file, &back, &error)) << error.toStdString();
    EXPECT_TRUE(back == data);
    // The write goes to file + ".part" first (the next test blocks that path), and no such file
    // may remain after a successful save.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
}

// Makes the save fail at its first step and checks that the error says the original was kept and
// that its bytes are unchanged.
TEST(AlbumFile, AFailedSaveKeepsTheOlderFile) {
    test::ProgramFolder pf;
    const QString file = pf.path(QStringLiteral("a.kvmalbum"));
    QString error;
    ASSERT_TRUE(albumfile::writeAlbumFile(file, sampleAlbum(QStringLiteral("/x/a.jpg")), &error));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The new file cannot be made where it is written first.
    QDir().mkpath(file + QStringLiteral(".part/blocked"));
    AlbumData changed = sampleAlbum(QStringLiteral("/y/b.jpg"));
    EXPECT_FALSE(albumfile::writeAlbumFile(file, changed, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("原来的相册文件没有改变"))) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A folder that does not exist is named too.
    EXPECT_FALSE(albumfile::writeAlbumFile(pf.path(QStringLiteral("gone/a.kvmalbum")), changed, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("文件夹不存在"))) << error.toStdString();
}

// Each case builds one kind of bad file, either from scratch or from the bytes of a good album,
// and names the message fragment loadAlbumFile must give for it.
TEST(AlbumFile, RefusesBadFilesByName) {
    test::ProgramFolder pf;
    const QString good = pf.path(QStringLiteral("good.kvmalbum"));
    QString error;
    ASSERT_TRUE(albumfile::writeAlbumFile(good, sampleAlbum(pf.path(QStringLiteral("in/a.jpg"))), &error));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    g.close();

    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* says;
    };
    // Seventy thousand characters are long enough that the loader refuses the field as overlong
    // text.
    const QString big(70000, QLatin1Char('x'));
    const Case cases[] = {
        {"text", [](const QString& f) { test::writeFile(f, "not an album"); }, "不是相册文件"},
        {"empty", [](const QString& f) { test::writeFile(f, ""); }, "不是相册文件"},
        {"truncated", [&](const QString& f) { test::writeFile(f, bytes.left(bytes.size() / 2)); }, "不是相册文件"},
        {"scrambled",
         [&](const QString& f) {
             QByteArray b = bytes;
             // Changes every seventh byte starting at offset 100, which leaves SQLite's 100-byte
             // header intact and damages only page contents, so the file still looks like a
             // database at first.
             for (int i = 100; i < b.size(); i += 7) b[i] = static_cast<char>(b[i] ^ 0x5a);
             test::writeFile(f, b);
         },
         "不是相册文件"},
        {"newer", [&](const QString& f) { test::writeFile(f, bytes); alter(f, {"PRAGMA user_version=3"}); },
         "来自更新的版本"},
        {"foreign",
         [&](const QString& f) { test::writeFile(f, bytes); alter(f, {"UPDATE album SET value='other' WHERE key='program'"}); },
         "不是本软件的相册文件"},
        {"many rows",
         [&](const QString& f) {
             test::writeFile(f, bytes);
             // The recursive query yields i from 1 to 20001, so 20001 rows with indexes 0 to 20000
             // land in the table "big".
             alter(f, {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20001) "
                       "INSERT INTO table_rows SELECT 'TForm1', 'big', i - 1, '[]' FROM n"});
         },
         "行数过多"},
        {"long text",
         [&](const QString& f) {
             test::writeFile(f, bytes);
             alter(f, {QStringLiteral("UPDATE fields SET value='%1' WHERE name='Edit_VCDSVCDDVD_leixing'").arg(big)});
         },
         "过长的文字"},
        {"negative count",
         [&](const QString& f) {
             test::writeFile(f, bytes);
             alter(f, {"UPDATE fields SET value='-4' WHERE name='Edit_mobanleijia_sum'"});
         },
         "不是有效的数目"},
        {"crop outside",
         [&](const QString& f) {
             test::writeFile(f, bytes);
             // Rewrites the crop inside the stored JSON cells without touching the other columns.
             alter(f, {"UPDATE table_rows SET cells=replace(cells, '0,0,400,225', '700,500,400,225')"});
         },
         "不在相片之内"},
        {"photo size",
         [&](const QString& f) {
             test::writeFile(f, bytes);
             // Matching the quoted "800" changes only the width cell and makes it negative.
             alter(f, {"UPDATE table_rows SET cells=replace(cells, '\"800\"', '\"-800\"')"});
         },
         "不合理"},
        {"leaves collected folder",
         [&](const QString& f) {
             test::writeFile(f, bytes);
             // The relative path climbs out of the album folder; it is refused only because the
             // album is marked collected.
             alter(f, {"UPDATE album SET value='1' WHERE key='collected'", "UPDATE media SET relative_path='../../etc/x.jpg'"});
         },
         "相册文件夹之外"},
        {"tile path",
         [&](const QString& f) {
             test::writeFile(f, bytes);
             // The ".." segments would take the tile outside its own folder.
             alter(f, {"UPDATE tiles SET path='smxcwjj/tp_wj/tp_slt_1/../../../evil'"});
         },
         "缩略图"},
    };
    for (const Case& c : cases) {
        // The case name becomes the file name, with spaces turned to hyphens; for example, "many
        // rows" becomes bad-many-rows.kvmalbum.
        const QString file = pf.path(QStringLiteral("bad-%1.kvmalbum").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        c.make(file);
        AlbumData out;
        // The caller sets collected to true and leaves boards empty; after a failed load both must
        // be unchanged, which shows the load fills its output only on success.
        out.collected = true;  // must stay untouched
        error.clear();
        EXPECT_FALSE(albumfile::loadAlbumFile(file, &out, &error)) << c.name;
        // The error must carry the file's path in native separators, so the user can tell which
        // file was refused.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(out.collected && out.boards.empty()) << c.name;
    }
}

TEST(AlbumFile, VersionOneFilesOpenAndFindTheirMedia) {
    test::ProgramFolder pf;
    const QString file = pf.path(QStringLiteral("old.kvmalbum"));
    const QString photo = pf.path(QStringLiteral("in/a.jpg"));
    test::writeFile(photo, "jpeg");
    QString error;
    ASSERT_TRUE(albumfile::writeAlbumFile(file, sampleAlbum(photo), &error));
    // Version 1 had no table of media: the rows' absolute paths were all.
    alter(file, {"DROP TABLE media", "PRAGMA user_version=1"});
    AlbumData old;
    ASSERT_TRUE(albumfile::loadAlbumFile(file, &old, &error)) << error.toStdString();
    EXPECT_TRUE(old.media.empty());
    // The last argument is the list of extra folders to search; it is empty here.
    const albumfile::MediaPlaces places = albumfile::locateMedia(old, file, {});
    EXPECT_TRUE(places.missing.isEmpty());
    // found maps each saved path to where the file is now; in this case that is the unchanged
    // absolute path.
    EXPECT_EQ(places.found.at(photo), photo);
}

TEST(AlbumFile, MovedMediaAreFoundBesideTheAlbumOrInAFolderTheUserNames) {
    test::ProgramFolder pf;
    const QString file = pf.path(QStringLiteral("album/a.kvmalbum"));
    const QString photo = pf.path(QStringLiteral("album/in/a.jpg"));
    test::writeFile(photo, "jpeg");
    AlbumData data = sampleAlbum(photo);
    // The data is never written to disk; locateMedia works from the AlbumData in memory and the
    // album path it is given.
    data.media = {{photo, QStringLiteral("in/a.jpg")}};
    // The whole folder moved: the relative path finds the photo.
    QDir().rename(pf.path(QStringLiteral("album")), pf.path(QStringLiteral("moved")));
    const QString movedFile = pf.path(QStringLiteral("moved/a.kvmalbum"));
    albumfile::MediaPlaces places = albumfile::locateMedia(data, movedFile, {});
    EXPECT_EQ(places.found.at(photo), pf.path(QStringLiteral("moved/in/a.jpg")));
    // Only the photos moved: missing until a folder is named ("查找…").
    QDir().mkpath(pf.path(QStringLiteral("elsewhere")));
    // The photo now leaves both its saved absolute path and its relative path, so only a searched
    // folder can find it.
    QFile::rename(pf.path(QStringLiteral("moved/in/a.jpg")), pf.path(QStringLiteral("elsewhere/a.jpg")));
    places = albumfile::locateMedia(data, movedFile, {});
    EXPECT_EQ(places.missing, QStringList{photo});
    // With "elsewhere" given as a folder to search, the photo is found there by its file name.
    places = albumfile::locateMedia(data, movedFile, {pf.path(QStringLiteral("elsewhere"))});
    EXPECT_TRUE(places.missing.isEmpty());
    EXPECT_EQ(places.found.at(photo), pf.path(QStringLiteral("elsewhere/a.jpg")));
}

TEST(AlbumFile, ACollectedFolderMovesWholeToAnotherPlace) {
    test::ProgramFolder pf;
    // Two photos of one name from different folders, and a song.
    const QString a = pf.path(QStringLiteral("one/a.jpg")), b = pf.path(QStringLiteral("two/a.jpg"));
    const QString song = pf.path(QStringLiteral("music/s.mp3"));
    // Each file holds its own path as its contents, so the set of contents read back later shows
    // that every original was copied and none was merged.
    for (const QString& f : {a, b, song}) test::writeFile(f, f.toUtf8());
    AlbumData data = sampleAlbum(a);
    QStringList second = data.boards[QStringLiteral("TForm1")].tables[photos::kPhotoTable][0];
    second[photos::kPath] = b;
    data.boards[QStringLiteral("TForm1")].tables[photos::kPhotoTable].push_back(second);
    // The fourth column of the music-table row holds the song's absolute path, so the song is
    // collected along with the photos.
    data.boards[QStringLiteral("TForm1")].tables[QStringLiteral("ListView_daoru_yinyue")] = {{"1", "s", ".mp3", song}};
    QString error;
    // collectAlbum returns the path of the album it wrote, or an empty string on failure. The name
    // given becomes the album's file name, as the path used further down shows.
    const QString written = albumfile::collectAlbum(data, pf.path(QStringLiteral("out")), QStringLiteral("假期"), &error);
    ASSERT_FALSE(written.isEmpty()) << error.toStdString();
    QDir().rename(pf.path(QStringLiteral("out")), pf.path(QStringLiteral("moved")));
    // With the originals deleted and the output folder moved, only the collected copies can be
    // found.
    QFile::remove(a);
    QFile::remove(b);
    QFile::remove(song);
    const QString file = pf.path(QStringLiteral("moved/假期.kvmalbum"));
    AlbumData back;
    ASSERT_TRUE(albumfile::loadAlbumFile(file, &back, &error)) << error.toStdString();
    EXPECT_TRUE(back.collected);
    const albumfile::MediaPlaces places = albumfile::locateMedia(back, file, {});
    EXPECT_TRUE(places.missing.isEmpty()) << places.missing.join(' ').toStdString();
    ASSERT_EQ(places.found.size(), 3u);
    QSet<QByteArray> contents;
    for (const auto& [saved, now] : places.found) {
        // Every file found must lie inside the moved folder, never at an original place.
        EXPECT_TRUE(now.startsWith(pf.path(QStringLiteral("moved/")))) << now.toStdString();
        QFile f(now);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contents.insert(f.readAll());
    }
    EXPECT_EQ(contents, (QSet<QByteArray>{a.toUtf8(), b.toUtf8(), song.toUtf8()}));
}

// A save keeps what the user set on the file: its mode, its being
// read-only, the link that leads to it; a refused save says why in Chinese.
TEST(AlbumFile, SavingRespectsTheFileItReplaces) {
    test::ProgramFolder pf;
    const AlbumData data = sampleAlbum(pf.path(QStringLiteral("in/a.jpg")));
    QString error;
    // Returns the permission bits, including the setuid, setgid and sticky bits, or -1 when stat
    // fails. stat follows links, so a link reports its target's mode.
    auto modeOf = [](const QString& f) {
        struct stat st {};
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    const QString privateFile = pf.path(QStringLiteral("private.kvmalbum"));
    ASSERT_TRUE(albumfile::writeAlbumFile(privateFile, data, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(privateFile, QFile::ReadOwner | QFile::WriteOwner));
    // The second save over a 0600 file must keep that mode instead of giving the file the mode a
    // newly created file would get.
    ASSERT_TRUE(albumfile::writeAlbumFile(privateFile, data, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(privateFile), 0600);

    const QString readOnly = pf.path(QStringLiteral("read-only.kvmalbum"));
    ASSERT_TRUE(albumfile::writeAlbumFile(readOnly, data, &error));
    QFile f(readOnly);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Writing over a 0444 file is refused, with a message that names it as read-only; the bytes
    // and the mode must both stay as they were.
    EXPECT_FALSE(albumfile::writeAlbumFile(readOnly, sampleAlbum(QStringLiteral("/y/b.jpg")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("只读"))) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_EQ(modeOf(readOnly), 0444);

    // Through a link: the target gets the album, the link stays a link.
    const QString target = pf.path(QStringLiteral("real/target.kvmalbum"));
    QDir().mkpath(pf.path(QStringLiteral("real")));
    ASSERT_TRUE(albumfile::writeAlbumFile(target, sampleAlbum(QStringLiteral("/old/a.jpg")), &error));
    const QString link = pf.path(QStringLiteral("link.kvmalbum"));
    // On this platform QFile::link makes a symbolic link.
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(albumfile::writeAlbumFile(link, data, &error)) << error.toStdString();
    // The save must write the target and leave the link a link, rather than replace the link with
    // a plain file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    AlbumData back;
    ASSERT_TRUE(albumfile::readAlbumFile(target, &back, &error)) << error.toStdString();
    EXPECT_TRUE(back == data);

    // A full disk, stood for by a file-size limit (writes past it fail).
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that a write past the size limit fails with an error instead of
    // killing the test process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    AlbumData large = data;
    // A 1 MiB tile makes the album far larger than the 64 KiB limit set below, so the save is
    // certain to pass it.
    large.tiles[QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_2.png")] = QByteArray(1024 * 1024, 'x');
    const rlimit small{64 * 1024, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = albumfile::writeAlbumFile(privateFile, large, &error);
    // The limit and the signal handler are restored before any EXPECT, so later tests and reports
    // run without the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("原来的相册文件没有改变"))) << error.toStdString();
    // The error must contain no English prose, for example a system message passed through
    // untranslated.
    EXPECT_FALSE(test::hasEnglishProse(error)) << error.toStdString();
    // privateFile still holds the data from its earlier successful save.
    ASSERT_TRUE(albumfile::readAlbumFile(privateFile, &back, &error)) << error.toStdString();
    EXPECT_TRUE(back == data);
}

// A collected album finds its media only inside its folder, also when a
// folder inside it is a link that leads out.
TEST(AlbumFile, ACollectedAlbumReadsNothingALinkLeadsOutTo) {
    test::ProgramFolder pf;
    const QString secret = pf.path(QStringLiteral("elsewhere/secret.jpg"));
    test::writeFile(secret, "not the album's");
    const QString folder = pf.path(QStringLiteral("collected"));
    QDir().mkpath(folder);
    // The folder 相片 inside the collected folder is a link to "elsewhere", outside the album.
    ASSERT_TRUE(QFile::link(pf.path(QStringLiteral("elsewhere")), folder + QStringLiteral("/相片")));
    const QString inside = folder + QStringLiteral("/own.jpg");
    test::writeFile(inside, "the album's");
    // The saved absolute paths under /gone do not exist, so only the relative paths can find the
    // files.
    AlbumData data = sampleAlbum(QStringLiteral("/gone/secret.jpg"));
    QStringList second = data.boards[QStringLiteral("TForm1")].tables[photos::kPhotoTable][0];
    second[photos::kPath] = QStringLiteral("/gone/own.jpg");
    data.boards[QStringLiteral("TForm1")].tables[photos::kPhotoTable].push_back(second);
    data.collected = true;
    data.media = {{QStringLiteral("/gone/secret.jpg"), QStringLiteral("相片/secret.jpg")},
                  {QStringLiteral("/gone/own.jpg"), QStringLiteral("own.jpg")}};
    const QString file = folder + QStringLiteral("/album.kvmalbum");
    QString error;
    ASSERT_TRUE(albumfile::writeAlbumFile(file, data, &error));
    AlbumData back;
    ASSERT_TRUE(albumfile::loadAlbumFile(file, &back, &error)) << error.toStdString();
    const albumfile::MediaPlaces places = albumfile::locateMedia(back, file, {});
    // The secret photo can be reached only through the link that leads out, so for a collected
    // album it stays missing while own.jpg is found.
    EXPECT_EQ(places.missing, QStringList{QStringLiteral("/gone/secret.jpg")});
    EXPECT_EQ(places.found.at(QStringLiteral("/gone/own.jpg")), inside);
    // The same link in an album that was not collected is the user's own.
    back.collected = false;
    EXPECT_EQ(albumfile::locateMedia(back, file, {}).found.at(QStringLiteral("/gone/secret.jpg")),
              folder + QStringLiteral("/相片/secret.jpg"));
}

}  // namespace kvm
