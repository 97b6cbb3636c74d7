/*
 * Tests the layered package format: round trips through packFile, expandFile and readExpanded at
 * several depths, the byte layout of one layer (a four-byte little-endian length, then a zlib
 * stream), and the refusal of damaged input. A refusal must give a reason and leave no output or
 * `.part` file. The helpers in the anonymous namespace build layers by hand so that each rule of
 * unwrapLayer can be hit on its own. The PackTool tests run the built kalvimo-pack program as a
 * child process and check its exit code, its stderr wording and that the folder's entries are
 * unchanged after each refusal.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include "templates/layered_package.h"
#include "test_support.h"

namespace kvm {

namespace {
// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// never compares equal to an expected empty content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes the length little-endian: n = 5 gives the bytes 05 00 00 00, the prefix that wrapLayer is
// checked to produce.
QByteArray lengthField(quint32 n) {
    QByteArray b(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) b[i] = char((n >> (8 * i)) & 0xff);
    return b;
}

QByteArray zlibOf(const QByteArray& plain) {
    // compressBound gives the worst-case output size; compress2 lowers bound to the bytes it
    // actually wrote, and the truncate below trims the buffer to that.
    uLongf bound = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(plain.constData()),
              uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    out.truncate(qsizetype(bound));
    return out;
}

// A zlib stream of `size` zero bytes, made without holding them in memory.
QByteArray zlibOfZeros(qint64 size) {
    z_stream zs{};
    // Compression level 1; every pass of the loop below reuses one 1 MiB zero buffer as input and
    // one 64 KiB buffer as output.
    deflateInit(&zs, 1);
    QByteArray zeros(1 << 20, '\0'), chunk(1 << 16, Qt::Uninitialized), out;
    // The condition is left >= 0 so that size 0 still runs one pass: now = 0 and left = 0 select
    // Z_FINISH, which writes a complete empty stream. The loop only ends at the break on
    // Z_STREAM_END.
    for (qint64 left = size; left >= 0;) {
        const qint64 now = std::min<qint64>(left, zeros.size());
        zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
        zs.avail_in = uInt(now);
        left -= now;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            rc = deflate(&zs, flush);
            out.append(chunk.constData(), chunk.size() - qsizetype(zs.avail_out));
        } while (zs.avail_out == 0);
        if (rc == Z_STREAM_END) break;
    }
    deflateEnd(&zs);
    return out;
}
}  // namespace

// Depths 1, 14, 17 and 23 are exercised with a one-byte file, repeated CRLF text with a non-ASCII
// character, and 70000 random bytes that barely compress.
TEST(LayeredPackage, FileRoundTripsAtEveryShippedDepth) {
    test::ProgramFolder pf;
    QByteArray random(70000, Qt::Uninitialized);
    // A fixed seed makes the random content the same on every run.
    QRandomGenerator gen(7);
    for (auto& c : random) c = static_cast<char>(gen.bounded(256));
    const std::pair<const char*, QByteArray> contents[] = {
        {"one byte", QByteArray("A")},
        {"text", QByteArray("[1]\r\nmblx=横\r\n").repeated(40)},
        {"random", random},
    };
    for (int depth : {1, 14, 17, 23}) {
        for (const auto& [name, content] : contents) {
            SCOPED_TRACE(testing::Message() << name << " depth " << depth);
            pf.write(QStringLiteral("plain"), content);
            QString error;
            ASSERT_TRUE(package::packFile(pf.path("plain"), pf.path("pkg.rar"), depth, &error)) << error.toStdString();
            // The packed file must differ from its input.
            ASSERT_NE(readFile(pf.path("pkg.rar")), content);
            // A stale destination file checks that expandFile replaces existing content.
            pf.write(QStringLiteral("out"), "stale working file");
            ASSERT_TRUE(package::expandFile(pf.path("pkg.rar"), pf.path("out"), depth, &error)) << error.toStdString();
            EXPECT_EQ(readFile(pf.path("out")), content);
            EXPECT_FALSE(pf.exists("out.part"));
            QByteArray inMemory;
            // The in-memory path must give the same bytes as the file path.
            ASSERT_TRUE(package::readExpanded(pf.path("pkg.rar"), depth, &inMemory, &error)) << error.toStdString();
            EXPECT_EQ(inMemory, content);
        }
    }
}

TEST(LayeredPackage, LayerFormatIsLengthThenZlib) {
    const QByteArray layer = package::wrapLayer("hello");
    // At least four length bytes plus the two-byte zlib header.
    ASSERT_GE(layer.size(), 6);
    EXPECT_EQ(layer.left(4), QByteArray("\x05\x00\x00\x00", 4));
    EXPECT_EQ(static_cast<unsigned char>(layer[4]), 0x78);  // zlib header
}

// A zero-byte package is accepted at any depth and expands to an empty file. Contrast this with
// four zero bytes, which are refused in a later test.
TEST(LayeredPackage, EmptyFileExpandsToItself) {
    test::ProgramFolder pf;
    pf.write("empty.rar", QByteArray());
    QString error;
    ASSERT_TRUE(package::expandFile(pf.path("empty.rar"), pf.path("out"), 23, &error));
    EXPECT_TRUE(pf.exists("out"));
    EXPECT_EQ(readFile(pf.path("out")), QByteArray());
}

TEST(LayeredPackage, DamagedPackagesFailWithAReasonAndLeaveNothing) {
    const QByteArray good = package::wrap(QByteArray("template description").repeated(20), 23);
    QByteArray flipped = good;
    // XOR with 0x5a at offset 10 changes bits inside the first layer's compressed data.
    flipped[10] = static_cast<char>(flipped[10] ^ 0x5a);
    QByteArray hugeLength = good;
    // Byte 3 is the high byte of the little-endian length, so the announced size becomes at least
    // 0x7f000000 bytes.
    hugeLength[3] = static_cast<char>(0x7f);
    QByteArray shortLength = package::wrapLayer("abcdef");
    // The prefix announces 9 bytes while the stream holds the 6 bytes of "abcdef".
    shortLength[0] = 9;  // announces more than the stream holds
    const std::pair<const char*, QByteArray> damaged[] = {
        {"three bytes", QByteArray("abc")},
        {"not zlib", QByteArray("\x10\x00\x00\x00not a zlib stream at all", 27)},
        {"truncated", good.left(good.size() / 2)},
        {"flipped byte", flipped},
        {"absurd length", hugeLength},
        {"short stream", shortLength},
    };
    test::ProgramFolder pf;
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        pf.write("bad.rar", bytes);
        pf.write("out", "stale destination");
        QString error;
        // The short-stream case is a single layer, so only depth 1 reaches its length check; every
        // other case is read at depth 23.
        const int depth = QByteArray(name) == "short stream" ? 1 : 23;
        EXPECT_FALSE(package::expandFile(pf.path("bad.rar"), pf.path("out"), depth, &error));
        EXPECT_FALSE(error.isEmpty());
        // The stale "out" written above must be gone after a failed expansion: a failure removes
        // the destination rather than keeping old content.
        EXPECT_FALSE(pf.exists("out"));
        EXPECT_FALSE(pf.exists("out.part"));
        QByteArray plain;
        EXPECT_FALSE(package::readExpanded(pf.path("bad.rar"), depth, &plain, &error));
    }
    QString error;
    EXPECT_FALSE(package::expandFile(pf.path("missing.rar"), pf.path("out"), 23, &error));
    EXPECT_FALSE(error.isEmpty());
    // A destination that cannot be written fails with its name and leaves nothing.
    pf.write("good.rar", good);
    error.clear();
    // The parent folders do not exist, so writing fails, and the error must quote the destination
    // path.
    EXPECT_FALSE(package::expandFile(pf.path("good.rar"), pf.path("no/such/folder/out"), 23, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no/such/folder/out"))) << error.toStdString();
}

// Each case is one hand-built layer; only an announced length that equals the inflated size, with
// the stream ending exactly at the end of the input, counts as good.
TEST(LayeredPackage, ALayerIsGoodOnlyWhenItsStreamEndsExactlyAtTheAnnouncedLength) {
    const QByteArray text("a layer's content, long enough to compress well. a layer's content.");
    const QByteArray stream = zlibOf(text);
    QByteArray badSum = stream;
    // Flipping the lowest bit of the final byte alters only the Adler-32 trailer, so the deflate
    // data still inflates and only the checksum test can catch it.
    badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 0x01);  // Adler-32 trailer only
    struct Case {
        const char* name;
        QByteArray layer;
        bool good;
    };
    const Case cases[] = {
        {"exact", lengthField(quint32(text.size())) + stream, true},
        {"announced 0, valid empty stream", lengthField(0) + zlibOf(QByteArray()), true},
        {"four zero bytes", lengthField(0), false},
        {"four zero bytes then zeros", lengthField(0) + QByteArray(60, '\0'), false},
        {"announced 0, content in the stream", lengthField(0) + stream, false},
        {"announced less than the content", lengthField(quint32(text.size() - 5)) + stream, false},
        {"announced more than the content", lengthField(quint32(text.size() + 5)) + stream, false},
        {"wrong checksum", lengthField(quint32(text.size())) + badSum, false},
        {"stream cut before its checksum", lengthField(quint32(text.size())) + stream.left(stream.size() - 4), false},
        {"bytes after the stream", lengthField(quint32(text.size())) + stream + "xy", false},
        {"announces 4 GiB - 1", lengthField(0xFFFFFFFFu) + stream, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray plain("untouched");
        QString error;
        EXPECT_EQ(package::unwrapLayer(c.layer, &plain, &error), c.good) << error.toStdString();
        if (c.good) {
            // Of the good cases, only "exact" carries text; the announced-zero empty stream must
            // yield an empty array.
            EXPECT_EQ(plain, c.name == QByteArray("exact") ? text : QByteArray());
        } else {
            EXPECT_FALSE(error.isEmpty());
            // A refused layer must leave the output argument exactly as it was passed in.
            EXPECT_EQ(plain, QByteArray("untouched"));
        }
    }
    // A whole package behind four zero bytes is damaged, not an empty file.
    test::ProgramFolder pf;
    // Four zero bytes followed by a real depth-22 package: expanding at depth 23 must fail and not
    // treat the file as an empty one.
    pf.write("zero.rar", lengthField(0) + package::wrap("[1]\r\nmblx=heng\r\n", 22));
    QString error;
    EXPECT_FALSE(package::expandFile(pf.path("zero.rar"), pf.path("out"), 23, &error));
    EXPECT_FALSE(pf.exists("out"));
}

TEST(LayeredPackage, ALayerAbove256MegabytesIsDamagedEvenWhenItsStreamIsComplete) {
    // 300 MiB is 314572800 bytes, above the 268435456-byte (256 MiB) layer limit. zlibOfZeros
    // builds the stream without first holding 300 MiB of plain zeros in memory.
    const qint64 size = 300ll * 1024 * 1024;
    const QByteArray layer = lengthField(quint32(size)) + zlibOfZeros(size);
    QByteArray plain;
    QString error;
    EXPECT_FALSE(package::unwrapLayer(layer, &plain, &error));
    EXPECT_TRUE(plain.isEmpty());
    // The error must give the announced size in decimal.
    EXPECT_TRUE(error.contains(QStringLiteral("314572800"))) << error.toStdString();
}

TEST(PackTool, UnpackLeavesItsDestinationAloneUntilTheResultIsWhole) {
    const QString tool = kvm::test::builtProgramFile(QStringLiteral("kalvimo-pack"));
    test::ProgramFolder pf;
    const QByteArray content = QByteArray("the unpacked content ").repeated(50);
    pf.write("pkg.rar", package::wrap(content, 3));
    QByteArray damaged = package::wrap(content, 3);
    // Cutting the last three bytes damages the zlib trailer of the outer layer.
    damaged.chop(3);
    pf.write("bad.rar", damaged);
    pf.write("kept.bin", "an earlier file the user keeps");
    QDir().mkpath(pf.path("folder.bin"));
    // A named pipe serves as a destination that is not a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(pf.path("pipe.bin")).constData(), 0600), 0);
    // Runs the tool at depth 3 with a 20-second limit and returns its exit code; 1 is the expected
    // refusal code.
    auto unpack = [&](const char* in, const char* out) {
        QProcess p;
        p.start(tool, {"unpack", "3", pf.path(in), pf.path(out)});
        EXPECT_TRUE(p.waitForFinished(20000));
        return p.exitCode();
    };
    // QDir::System makes the FIFO show up in the listing, so comparing against `before` also
    // proves no temporary file was left next to the destination.
    auto entries = [&] { return QDir(pf.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); };
    const QStringList before = entries();

    // When the destination is the input itself, the tool refuses and the package bytes stay
    // unchanged.
    EXPECT_EQ(unpack("pkg.rar", "pkg.rar"), 1);  // onto its own input
    EXPECT_EQ(readFile(pf.path("pkg.rar")), package::wrap(content, 3));
    EXPECT_EQ(unpack("bad.rar", "kept.bin"), 1);  // damaged input: the old file stays
    EXPECT_EQ(readFile(pf.path("kept.bin")), QByteArray("an earlier file the user keeps"));
    // A directory as the destination is refused and is still a directory afterwards.
    EXPECT_EQ(unpack("pkg.rar", "folder.bin"), 1);
    EXPECT_TRUE(QFileInfo(pf.path("folder.bin")).isDir());
    EXPECT_EQ(unpack("pkg.rar", "pipe.bin"), 1);  // not a regular file: never replaced
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(pf.path("pipe.bin")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(), before);  // no temporary file left behind

    // The one successful unpack replaces kept.bin with the content and still leaves the set of
    // folder entries unchanged.
    EXPECT_EQ(unpack("pkg.rar", "kept.bin"), 0);
    EXPECT_EQ(readFile(pf.path("kept.bin")), content);
    EXPECT_EQ(entries(), before);
}

// The tool's message, without its name in front and what zlib or the system
// adds in brackets.
static QString withoutDetail(const QString& err) {
    // Strips a leading "kalvimo-pack: " and every span between full-width parentheses, so only the
    // tool's own words reach hasEnglishProse.
    static const QRegularExpression detail(QStringLiteral("^kalvimo-pack: |（[^）]*）"));
    // The copy is needed because QString::remove modifies in place and err is const.
    return QString(err).remove(detail);
}

// Each case pairs a requested depth and an input with a phrase its stderr must contain verbatim:
// two depth mismatches, a file that is not a package, and a package damaged at its first layer.
TEST(PackTool, AWrongUnpackDepthNamesTheDepthTheFileHas) {
    const QString tool = kvm::test::builtProgramFile(QStringLiteral("kalvimo-pack"));
    test::ProgramFolder pf;
    pf.write("pkg.rar", package::wrap(QByteArray("{\"v\":\"5.7.4\",\"layers\":[]}").repeated(20), 3));
    pf.write("plain.json", QByteArray("{\"v\":\"5.7.4\"}"));
    QByteArray damaged = package::wrap(QByteArray("content ").repeated(40), 3);
    // XOR with 0x04 at the middle byte damages data inside the layers, which must be reported as a
    // layer error and not as a depth mismatch.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x04);
    pf.write("flipped.rar", damaged);
    const struct {
        const char* depth;
        const char* in;
        const char* says;
    } cases[] = {
        {"5", "pkg.rar", "不是 5 层的包：它只有 3 层"},
        {"4", "pkg.rar", "不是 4 层的包：它只有 3 层"},
        {"2", "plain.json", "不是分层包"},
        {"3", "flipped.rar", "第 1 层（共 3 层）："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " at " + c.depth);
        QProcess p;
        p.start(tool, {"unpack", c.depth, pf.path(c.in), pf.path("out.bin")});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
        EXPECT_FALSE(test::hasEnglishProse(withoutDetail(err))) << err.toStdString();
        if (QByteArray(c.in) == "flipped.rar") {
            // The damage message must not use the depth-mismatch wording.
            EXPECT_FALSE(err.contains(QStringLiteral("层的包")));
        }
        EXPECT_FALSE(pf.exists("out.bin"));
    }
}

TEST(PackTool, RoundTripsAtDepth23AndRejectsDamage) {
    const QString tool = kvm::test::builtProgramFile(QStringLiteral("kalvimo-pack"));
    test::ProgramFolder pf;
    // The explicit length 19 keeps the three trailing bytes, including the NUL, in each
    // repetition.
    pf.write("in.bin", QByteArray("any file at all \x00\x01\x02", 19).repeated(100));
    QProcess p;
    p.start(tool, {"pack", "23", pf.path("in.bin"), pf.path("pkg.rar")});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    p.start(tool, {"unpack", "23", pf.path("pkg.rar"), pf.path("out.bin")});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0);
    EXPECT_EQ(readFile(pf.path("out.bin")), readFile(pf.path("in.bin")));

    QByteArray damaged = readFile(pf.path("pkg.rar"));
    // Dropping the last 7 bytes breaks the outer layer, so unpacking must fail with some stderr
    // and no output file.
    damaged.truncate(damaged.size() - 7);
    pf.write("bad.rar", damaged);
    p.start(tool, {"unpack", "23", pf.path("bad.rar"), pf.path("bad.out")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
    EXPECT_FALSE(pf.exists("bad.out"));
}

// Packing refuses what unpacking would refuse, with the reason, and never
// writes over its own input.
TEST(PackTool, PackRefusesTooLargeInputAndItsOwnInputAsOutput) {
    const QString tool = kvm::test::builtProgramFile(QStringLiteral("kalvimo-pack"));
    test::ProgramFolder pf;
    pf.write("big.bin", "x");
    // Grows the file to one byte over package::kMaxLayerSize without writing that data.
    ASSERT_TRUE(QFile(pf.path("big.bin")).resize(qint64(package::kMaxLayerSize) + 1));  // sparse
    pf.write("in.bin", "some content");
    const struct {
        const char* in;
        const char* out;
        const char* says;
    } cases[] = {
        {"big.bin", "big.rar", "超过一层所能容纳的 268435456 个字节"},
        {"in.bin", "in.bin", "就是输入文件本身"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        QProcess p;
        p.start(tool, {"pack", "2", pf.path(c.in), pf.path(c.out)});
        // The longer 60-second limit leaves the tool time to read the oversized input before it
        // refuses.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
        EXPECT_FALSE(test::hasEnglishProse(withoutDetail(err))) << err.toStdString();
    }
    EXPECT_FALSE(pf.exists("big.rar"));
    // The refused same-path pack must not touch its input.
    EXPECT_EQ(readFile(pf.path("in.bin")), QByteArray("some content"));
}

}  // namespace kvm
