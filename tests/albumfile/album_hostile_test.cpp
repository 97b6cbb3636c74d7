/*
 * Runs the built kalvimo-batch tool as a child process on album files crafted from a good one,
 * under limits on address space and time. SetUp makes three generated JPEGs and has the tool save
 * them as the good album. Each crafted case copies that album, changes it with SQL or places a
 * file beside it, and opens it with --print-tables. The case then checks the exit code, the
 * message and its file path, that the text has no English prose, and that nothing is left beside
 * the file. It also checks that nothing new appears outside and that the template library's
 * digests are unchanged. Two more tests cover damaged tiles, relative media paths and an empty
 * file name.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

namespace {

// Address space the batch tool may take while opening a file: a hostile
// file that makes it reach for more fails the run instead of the machine.
constexpr rlim_t kAddressSpace = 3ULL * 1024 * 1024 * 1024;

// code keeps -1 when the run does not finish within the time limit; -2 means the tool crashed; any
// other value is its exit code.
struct LimitedRun {
    int code = -1;  // -1: not finished in time, -2: crashed
    QString out, err;
};

// kalvimo-batch under an address-space limit (not under AddressSanitizer,
// whose shadow memory alone passes it) and a time limit.
LimitedRun runLimited(const QStringList& args, const QString& runtime, const QString& workingFolder = QString()) {
    QProcess p;
    if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The runtime folder is the owner-only folder made in SetUp, so the tool keeps its runtime
    // files inside the test folder.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p.setProcessEnvironment(env);
    const bool limited = !test::builtWithAddressSanitizer();
    // The modifier runs in the child between fork and exec, so the address-space limit applies to
    // the tool only and not to the test.
    p.setChildProcessModifier([limited] {
        if (!limited) return;
        const rlimit limit{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
    });
    p.start(test::builtProgramFile(QStringLiteral("kalvimo-batch")), args);
    LimitedRun r;
    // The tool gets three minutes. On timeout it is killed and given ten more seconds to exit, and
    // the result is returned with code -1 and no output.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(10000);
        return r;
    }
    // A crash is reported as -2 because the exit code is not meaningful after a CrashExit.
    r.code = p.exitStatus() == QProcess::CrashExit ? -2 : p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Same as the helper in the other test file, but on its own named connection, which is removed
// after every call.
void alter(const QString& file, const QStringList& statements) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
}

// Every file below `folder` with its digest.
std::map<QString, QByteArray> digests(const QString& folder) {
    std::map<QString, QByteArray> out;
    // QDir::Hidden includes dot-files, so a hidden file written outside would also change the
    // count.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Keyed by full path, the map compares equal only when the same files have the same SHA-1
        // of their contents; a file that cannot be opened is left out.
        if (f.open(QIODevice::ReadOnly)) out[f.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    return out;
}

// Sets one JSON cell in every row of the photo table. The value is pasted into a quoted SQL
// literal, so the values passed contain no apostrophes; for example, setPhotoCell(kFolder, "0")
// stores "0" in that column of every photo row.
QString setPhotoCell(int column, const QString& value) {
    return QStringLiteral("UPDATE table_rows SET cells=json_set(cells, '$[%1]', '%2') WHERE table_name='%3'")
        .arg(column)
        .arg(value, photos::kPhotoTable);
}

// Adds the field, or replaces it where the table's key already holds one, so a case can override
// any value the good album saved.
QString setField(const QString& board, const QString& name, const QString& value) {
    return QStringLiteral("INSERT OR REPLACE INTO fields(board, name, value) VALUES('%1', '%2', '%3')").arg(board, name, value);
}

}  // namespace

// Album files made by someone else, opened with the batch tool: what the
// file may not decide (where pictures are written, which template file is
// read), values that are not what the program writes, SQL that would run
// without end, and tables past their limits. Each is refused by name or
// opened as the program's own album; none writes outside the working
// folders or touches the template library.
class HostileAlbum : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    // Members are initialised in the order they are declared, so pf exists before runtime and good
    // take paths from it.
    QString runtime = pf.path(QStringLiteral("runtime"));
    QString good = pf.path(QStringLiteral("good.kvmalbum"));

    void SetUp() override {
        QDir().mkpath(runtime);
        // The runtime folder is readable, writable and searchable by its owner only, which is mode
        // 0700.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::writeSmallAlbumContent(pf);
        QStringList photos;
        for (int i = 0; i < 3; ++i) {
            photos << pf.path(QStringLiteral("in/photo%1.jpg").arg(i));
            test::writeFile(photos.back(), test::makeJpeg(QSize(1600, 900), test::JpegKind::Baseline, 1, Qt::red, Qt::darkGray));
        }
        // The fixed seed makes the saved album the same on every run, so each case differs from it
        // only by its own change.
        const LimitedRun made = runLimited(QStringList{"--program-folder", pf.path(), "--seed", "3", "--photos"} + photos +
                                        QStringList{"--save-album", good},
                                    runtime);
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }
    LimitedRun open(const QString& album) {
        // --print-tables writes the opened album's tables to standard output, where the cases that
        // open look for their expected text.
        return runLimited({"--program-folder", pf.path(), "--open-album", album, "--print-tables"}, runtime);
    }
};

TEST_F(HostileAlbum, CraftedFilesAreRefusedByNameOrOpenAsTheProgramsOwn) {
    const QString outside = pf.path(QStringLiteral("outside"));
    test::writeFile(outside + QStringLiteral("/x_1/picture_1.rar"), "not to be overwritten");
    // The library's digests are taken once, before any case; every case must leave them exactly
    // the same.
    const auto libraryBefore = digests(pf.path(QStringLiteral("smxcwjj/wj_0_or_2")));
    const QString big(200, QLatin1Char('x'));
    // Builds a recursive query that yields i from 1 to rows and feeds it to the given INSERT.
    auto manyRows = [](const QString& insertFromN, int rows) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) %2")
            .arg(rows)
            .arg(insertFromN);
    };
    struct Case {
        const char* name;
        QStringList sql;
        int code;
        QString says;  // part of the message, or for an opened album of the printed tables
        // beside runs after the SQL and places files next to the album, such as a leftover
        // journal.
        std::function<void(const QString&)> beside = {};
    };
    const QString counter = QStringLiteral("Edit_mobanleijia_sum");
    const QString scratch = QStringLiteral("Edit_wj_1_jy_leijia");
    const QString prefix = QStringLiteral("Edit_str_mulu1");
    const std::vector<Case> cases = {
        // Where pictures go is the program's own.
        {"prefix outside", {setField("TMainForm", prefix, outside + "/x_")}, 0, pf.path("smxcwjj/wj_0_or_2/wjj_01/a.rar")},
        {"prefix into the library",
         {setField("TMainForm", prefix, "kvm-program:smxcwjj/wj_0_or_2/wjj_0"), setField("TForm1", counter, "0"),
          setPhotoCell(photos::kSlotPicture, "a")},
         1, "不合理"},
        {"slot name with a path", {setPhotoCell(photos::kSlotPicture, "../../../../outside/x_1/picture_1")}, 1, "相框名称"},
        {"slot name of a template", {setPhotoCell(photos::kSlotPicture, "mb_010")}, 1, "相框名称"},
        {"folder zero", {setPhotoCell(photos::kFolder, "0")}, 1, "模板编号"},
        {"folder with a path", {setPhotoCell(photos::kFolder, "1/../../../../outside/x_1")}, 1, "模板编号"},
        {"folder padded", {setPhotoCell(photos::kFolder, "01")}, 1, "模板编号"},
        {"folder past the counter", {setField("TForm1", counter, "0")}, 1, "模板编号"},
        {"tile of another name",
         {"UPDATE tiles SET path='smxcwjj/tp_wj/tp_slt_1/tp_slt_1.rar' WHERE rowid=(SELECT min(rowid) FROM tiles)"}, 1,
         "缩略图"},
        // Numbers.
        {"counter text", {setField("TMainForm", scratch, "abc")}, 1, "模板计数"},
        {"counter exponent", {setField("TMainForm", scratch, "1e3")}, 1, "模板计数"},
        {"counter fraction", {setField("TMainForm", scratch, "1.5")}, 1, "模板计数"},
        {"counter past int", {setField("TMainForm", scratch, "2147483648")}, 1, "模板计数"},
        {"counter of 20 digits", {setField("TMainForm", scratch, "12345678901234567890")}, 1, "模板计数"},
        {"template counter huge", {setField("TForm1", counter, "99999999")}, 1, "模板计数"},
        {"frames huge", {setPhotoCell(photos::kFrameCount, "999999999")}, 1, "模板帧数"},
        {"frames negative", {setPhotoCell(photos::kFrameCount, "-150")}, 1, "模板帧数"},
        {"slot huge", {setPhotoCell(photos::kSlotWidth, "16384"), setPhotoCell(photos::kSlotHeight, "16384")}, 1, "相框大小"},
        // Templates only from the library.
        {"movie outside", {setPhotoCell(photos::kMoviePackage, "/etc/passwd")}, 1, "模板库"},
        {"movie in tmp", {setPhotoCell(photos::kMoviePackage, "/tmp/x.rar")}, 1, "模板库"},
        {"movie climbing out", {setPhotoCell(photos::kMoviePackage, "kvm-program:../../../../../etc/passwd")}, 1, "模板库"},
        {"movie by name", {setPhotoCell(photos::kMoviePackage, "/elsewhere/a.rar")}, 0, pf.path("smxcwjj/wj_0_or_2/wjj_01/a.rar")},
        // SQL that is not the program's.
        {"endless view",
         {"DROP TABLE album",
          "CREATE VIEW album(key, value) AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
          "SELECT 'program', 'Kalvimo2017' FROM n"},
         1, "视图"},
        {"trigger", {"CREATE TRIGGER t AFTER INSERT ON fields BEGIN SELECT 1; END"}, 1, "触发器"},
        {"generated column", {"ALTER TABLE fields ADD COLUMN g TEXT GENERATED ALWAYS AS (zeroblob(100000000)) VIRTUAL"}, 1,
         "fields"},
        {"WAL file", {"PRAGMA journal_mode=WAL"}, 1, "不是相册文件"},
        {"journal beside", {}, 1, "日志文件", [](const QString& f) { test::writeFile(f + "-wal", "pending"); }},
        // Limits per table.
        {"many fields", {manyRows("INSERT INTO fields SELECT 'x', i, 'v' FROM n", 2000)}, 1, "表“fields”的行数过多"},
        {"many media", {manyRows("INSERT INTO media SELECT '/m/' || i, 'm' FROM n", 100000)}, 1, "表“media”的行数过多"},
        {"a long table", {manyRows("INSERT INTO table_rows SELECT 'TForm1', 'big', i - 1, '[]' FROM n", 20001)}, 1,
         "表“big”的行数过多"},
        {"many rows in all",
         {manyRows("INSERT INTO table_rows SELECT 'TForm1', 'big' || (i % 11), i / 11, '[]' FROM n", 209000)}, 1,
         "表“table_rows”的行数过多"},
        {"much text",
         {manyRows(QStringLiteral("INSERT INTO line_lists SELECT 'TForm1', 'l' || (i % 100), i, '%1' FROM n").arg(big), 190000)}, 1,
         "文字合计过多"},
    };
    for (const Case& c : cases) {
        const QString file = pf.path(QStringLiteral("cases/%1.kvmalbum").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        QDir().mkpath(QFileInfo(file).path());
        // QFile::copy does not overwrite an existing file, so each case name must be unique within
        // the list.
        ASSERT_TRUE(QFile::copy(good, file));
        // An empty statement list, as in "journal beside", leaves the copy exactly as it was.
        alter(file, c.sql);
        if (c.beside) c.beside(file);
        const LimitedRun r = open(file);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err.toStdString();
        if (c.code == 0) {
            EXPECT_TRUE(r.out.contains(c.says)) << c.name << ": " << r.out.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(file))) << c.name << ": " << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(c.says)) << c.name << ": " << r.err.toStdString();
        }
        EXPECT_FALSE(test::hasEnglishProse(r.err)) << c.name << ": " << r.err.toStdString();
        // Nothing left beside the file, nothing written outside, the library whole.
        for (const char* suffix : {"-shm", "-journal"}) EXPECT_FALSE(QFile::exists(file + suffix)) << c.name;
        // The folder outside holds only the file written before the cases; one more file would
        // mean something was written outside.
        EXPECT_EQ(digests(outside).size(), 1u) << c.name;
        EXPECT_TRUE(digests(pf.path(QStringLiteral("smxcwjj/wj_0_or_2"))) == libraryBefore) << c.name;
    }
    QFile kept(outside + QStringLiteral("/x_1/picture_1.rar"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not to be overwritten"));
}

// Tile pictures that do not decode, or are larger than a tile, are drawn
// again from their photos instead of showing as empty gaps.
TEST_F(HostileAlbum, DamagedTilesAreDrawnAgainFromThePhotos) {
    const QString file = pf.path(QStringLiteral("damaged.kvmalbum"));
    ASSERT_TRUE(QFile::copy(good, file));
    QByteArray huge;
    {
        QBuffer buffer(&huge);
        buffer.open(QIODevice::WriteOnly);
        // A 4000 by 10 picture is wider than a tile, so it decodes but must not be used as it is.
        QImage wide(4000, 10, QImage::Format_RGB32);
        wide.fill(Qt::green);
        ASSERT_TRUE(wide.save(&buffer, "PNG"));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tiles"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE tiles SET picture=? WHERE path=?")));
        const std::pair<QByteArray, QString> damage[] = {
            {QByteArray("\x89PNG\r\n\x1a\n broken", 16), QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_1.png")},
            {huge, QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_2.png")}};
        for (const auto& [bytes, path] : damage) {
            q.addBindValue(bytes);
            q.addBindValue(path);
            ASSERT_TRUE(q.exec());
            // One affected row confirms that the good album really holds a tile at that path, so
            // the damage is applied.
            ASSERT_EQ(q.numRowsAffected(), 1) << path.toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tiles"));
    // --keep-working-folders leaves the tile pictures on disk, where the loop below reads them.
    const LimitedRun r = runLimited({"--program-folder", pf.path(), "--open-album", file, "--keep-working-folders"}, runtime);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(test::hasEnglishProse(r.err)) << r.err.toStdString();
    for (int n = 1; n <= 3; ++n) {
        QImageReader tile(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(n)));
        const QImage picture = tile.read();
        EXPECT_FALSE(picture.isNull()) << n;
        // All three tiles must be 180 by 180, the two damaged ones redrawn and the third as the
        // album saved it.
        EXPECT_EQ(picture.size(), QSize(180, 180)) << n;
    }
}

// Media named on the command line by relative paths are found again when
// the album is opened from another folder.
TEST_F(HostileAlbum, RelativeMediaPathsAreKeptAsWhereTheFilesAre) {
    const QString album = pf.path(QStringLiteral("relative.kvmalbum"));
    // Run from the in folder, the tool gets photos named relative to that folder and saves the
    // album one level up, at the path held in album.
    const LimitedRun saved = runLimited({"--program-folder", pf.path(), "--seed", "3", "--photos", "photo0.jpg", "./photo1.jpg",
                                  "--save-album", "../relative.kvmalbum"},
                                 runtime, pf.path(QStringLiteral("in")));
    ASSERT_EQ(saved.code, 0) << saved.err.toStdString();
    // Opening from the runtime folder as the working folder would resolve the photos wrongly if
    // the album had kept their paths relative, and would print a missing-file message.
    const LimitedRun opened = runLimited({"--program-folder", pf.path(), "--open-album", album, "--print-tables"}, runtime, runtime);
    ASSERT_EQ(opened.code, 0) << opened.err.toStdString();
    EXPECT_FALSE(opened.err.contains(QStringLiteral("找不到文件"))) << opened.err.toStdString();
    EXPECT_TRUE(opened.out.contains(pf.path(QStringLiteral("in/photo0.jpg")))) << opened.out.toStdString();
    EXPECT_TRUE(opened.out.contains(pf.path(QStringLiteral("in/photo1.jpg")))) << opened.out.toStdString();

    // An empty file name is refused by the tool in its own words.
    const LimitedRun empty = runLimited({"--program-folder", pf.path(), "--photos", ""}, runtime);
    EXPECT_EQ(empty.code, 2);
    EXPECT_FALSE(empty.err.contains(QStringLiteral("QFSFileEngine"))) << empty.err.toStdString();
    EXPECT_TRUE(empty.err.contains(QStringLiteral("文件名不能为空"))) << empty.err.toStdString();
}

}  // namespace kvm
