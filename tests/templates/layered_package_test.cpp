#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "templates/layered_package.h"
#include "test_support.h"

namespace kvm {

namespace {
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
}  // namespace

TEST(LayeredPackage, FileRoundTripsAtEveryShippedDepth) {
    test::ProgramFolder pf;
    QByteArray random(70000, Qt::Uninitialized);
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
            ASSERT_NE(readFile(pf.path("pkg.rar")), content);
            ASSERT_TRUE(package::expandFile(pf.path("pkg.rar"), pf.path("scratch.rar"), pf.path("out"), depth, &error))
                << error.toStdString();
            EXPECT_EQ(readFile(pf.path("out")), content);
            EXPECT_FALSE(pf.exists("scratch.rar"));
        }
    }
}

TEST(LayeredPackage, LayerFormatIsLengthThenZlib) {
    const QByteArray layer = package::wrapLayer("hello");
    ASSERT_GE(layer.size(), 6);
    EXPECT_EQ(layer.left(4), QByteArray("\x05\x00\x00\x00", 4));
    EXPECT_EQ(static_cast<unsigned char>(layer[4]), 0x78);  // zlib header
}

TEST(LayeredPackage, EmptyFileExpandsToItself) {
    test::ProgramFolder pf;
    pf.write("empty.rar", QByteArray());
    QString error;
    ASSERT_TRUE(package::expandFile(pf.path("empty.rar"), pf.path("s"), pf.path("out"), 23, &error));
    EXPECT_TRUE(pf.exists("out"));
    EXPECT_EQ(readFile(pf.path("out")), QByteArray());
}

TEST(LayeredPackage, DamagedPackagesFailWithAReasonAndLeaveNothing) {
    const QByteArray good = package::wrap(QByteArray("template description").repeated(20), 23);
    QByteArray flipped = good;
    flipped[10] = static_cast<char>(flipped[10] ^ 0x5a);
    QByteArray hugeLength = good;
    hugeLength[3] = static_cast<char>(0x7f);
    QByteArray shortLength = package::wrapLayer("abcdef");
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
        const int depth = QByteArray(name) == "short stream" ? 1 : 23;
        EXPECT_FALSE(package::expandFile(pf.path("bad.rar"), pf.path("s"), pf.path("out"), depth, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(pf.exists("out"));
        EXPECT_FALSE(pf.exists("s"));
    }
    QString error;
    EXPECT_FALSE(package::expandFile(pf.path("missing.rar"), pf.path("s"), pf.path("out"), 23, &error));
}

TEST(PackTool, RoundTripsAtDepth23AndRejectsDamage) {
    const QString tool = QStringLiteral(KVM_PROGRAM_DIR "/kalvimo-pack");
    test::ProgramFolder pf;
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
    damaged.truncate(damaged.size() - 7);
    pf.write("bad.rar", damaged);
    p.start(tool, {"unpack", "23", pf.path("bad.rar"), pf.path("bad.out")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
    EXPECT_FALSE(pf.exists("bad.out"));
}

}  // namespace kvm
