/*
 * Tests paths whose bytes are not valid UTF-8. pathFromNative turns such bytes into a QString that
 * nativePath turns back unchanged, and hasRawBytes reports that they are present. readableFileName
 * and readablePath give a display form free of replacement characters. The second test then
 * creates files under these exact byte names and checks that each import reader, nativeFileInfo
 * and copyNative reach them through the held QString.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/native_path.h"
#include "lyrics/ksc_reader.h"
#include "lyrics/lrc_reader.h"
#include "mcl/mcl_test_media.h"
#include "media/mp3_length.h"
#include "photos/jpeg_photo.h"
#include "photos/photo_fixtures.h"
#include "test_support.h"

namespace kvm {

namespace {

// File names as old archives and other systems leave them.
struct RawName {
    const char* what;
    QByteArray bytes;  // the name without its extension
    QString shown;     // empty: any reading without U+FFFD
};

// Each entry pairs raw name bytes with the readable name expected for them; an empty expectation
// only demands a readable result.
std::vector<RawName> rawNames() {
    return {
        {"GBK", QByteArray("\xd5\xd5\xc6\xac"), QStringLiteral("照片")},
        {"GBK with an ASCII second byte", QByteArray("\x81\x40\xb8\xe8"), QStringLiteral("丂歌")},
        {"Big5", QByteArray("\xa4\xe5\xa5\xf3"), QString()},
        {"Latin-1", QByteArray("caf\xe9"), QStringLiteral("café")},
        {"UTF-8", QStringLiteral("相片").toUtf8(), QStringLiteral("相片")},
        {"a raw code point spelt in UTF-8", QByteArray("\xf4\x8f\xbe\x80x"), QString()},
    };
}

// Returns a marker text when the file cannot be opened, so a failed open cannot match real file
// contents.
QByteArray readAll(const QString& path) {
    QFile f;
    return openNativeForReading(f, path) ? f.readAll() : QByteArray("<not opened>");
}

}  // namespace

TEST(NativePath, NamesComeBackAsTheirBytesAndReadAsTheyWereMeant) {
    for (const RawName& n : rawNames()) {
        SCOPED_TRACE(n.what);
        const QByteArray path = "/tmp/in/" + n.bytes + ".jpg";
        const QString held = pathFromNative(path);
        EXPECT_EQ(nativePath(held), path);
        // Only the plain UTF-8 entry passes this test. For the others, decoding their bytes as
        // UTF-8 does not give the expected text, or the expected text is empty.
        const bool utf8 = n.shown == QString::fromUtf8(n.bytes) && !n.shown.isEmpty();
        EXPECT_EQ(hasRawBytes(held), !utf8);
        if (utf8) EXPECT_EQ(held, QString::fromUtf8(path));  // valid UTF-8 stays as Qt has it
        const QString shown = readableFileName(held);
        EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << shown.toStdString();
        EXPECT_FALSE(hasRawBytes(shown));
        EXPECT_TRUE(shown.endsWith(QStringLiteral(".jpg"))) << shown.toStdString();
        if (!n.shown.isEmpty()) EXPECT_EQ(shown, n.shown + QStringLiteral(".jpg"));
        // readablePath keeps the folder part and replaces only the file name with its readable
        // form.
        EXPECT_EQ(readablePath(held), QStringLiteral("/tmp/in/") + shown);
    }
    // Every byte string survives, not only names.
    QByteArray all;
    // Bytes 1 to 255; NUL is left out because a native path cannot hold it.
    for (int b = 1; b < 256; ++b) all += char(b);
    EXPECT_EQ(nativePath(pathFromNative(all)), all);
}

// The readers of photos, songs, lyrics and karaoke files open such names:
// Qt alone turns the bytes into U+FFFD and finds nothing.
TEST(NativePath, TheImportReadersOpenFilesByTheirBytes) {
    test::ProgramFolder pf;
    // The folder's native bytes, to which each raw name's bytes are appended unconverted.
    const QByteArray folder = QFile::encodeName(pf.path());
    const QByteArray jpeg = test::makeJpeg(QSize(64, 48));
    ASSERT_TRUE(test::writeMp3(pf.path(QStringLiteral("song.mp3")).toStdString(), 2.0));
    for (const RawName& n : rawNames()) {
        SCOPED_TRACE(n.what);
        const QByteArray base = folder + '/' + n.bytes;
        const QString held = pathFromNative(base);
        // The plain files are rewritten each round because the renames below move them away under
        // the raw name.
        pf.write(QStringLiteral("plain.jpg"), jpeg);
        pf.write(QStringLiteral("plain.lrc"), "[00:01.00]la\n");
        pf.write(QStringLiteral("plain.ksc"), "karaoke.add('00:01.000', '00:02.000', 'la', '500,500');\n");
        // The mp3 is hard-linked rather than renamed, so song.mp3 stays for the next round. link
        // and rename take byte paths, so the files land under the exact raw bytes.
        ASSERT_EQ(::link(QFile::encodeName(pf.path(QStringLiteral("song.mp3"))).constData(), base + ".mp3"), 0);
        for (const char* ext : {".jpg", ".lrc", ".ksc"})
            ASSERT_EQ(::rename(QFile::encodeName(pf.path(QStringLiteral("plain") + QLatin1String(ext))).constData(),
                               base + ext),
                      0);

        const NativeFileInfo info = nativeFileInfo(held + QStringLiteral(".jpg"));
        EXPECT_TRUE(info.isFile);
        EXPECT_EQ(info.size, jpeg.size());
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(photos::readFileBytes(held + QStringLiteral(".jpg"), &bytes, &error)) << error.toStdString();
        EXPECT_EQ(bytes, jpeg);
        long long ms = 0;
        EXPECT_TRUE(audio::measureMp3Length(held + QStringLiteral(".mp3"), &ms, &error)) << error.toStdString();
        // The test mp3 is written 2.0 seconds long; the measured length may be off by up to 100
        // ms.
        EXPECT_NEAR(double(ms), 2000.0, 100.0);
        audio::LrcTable lrc;
        EXPECT_TRUE(audio::readLrcFile(held + QStringLiteral(".lrc"), &lrc, &error)) << error.toStdString();
        EXPECT_EQ(lrc.size(), 2u);
        audio::KscFile ksc;
        EXPECT_TRUE(audio::readKscFile(held + QStringLiteral(".ksc"), audio::ChineseScript::Simplified, &ksc, &error))
            << error.toStdString();
        EXPECT_EQ(ksc.lines.size(), 1u);

        const QString copy = pf.path(QStringLiteral("copy.jpg"));
        QFile::remove(copy);
        // Copies from the raw name to a plain one; readAll then opens the copy through
        // openNativeForReading.
        EXPECT_TRUE(copyNative(held + QStringLiteral(".jpg"), copy));
        EXPECT_EQ(readAll(copy), jpeg);
    }
    // A name that is not there is no file, and its message reads.
    const QString gone = pathFromNative(folder + "/\xd5\xd5.lrc");
    audio::LrcTable lrc;
    QString error;
    EXPECT_FALSE(audio::readLrcFile(gone, &lrc, &error));
    EXPECT_FALSE(error.contains(QChar::ReplacementCharacter));
    EXPECT_FALSE(nativeFileInfo(gone).exists);
}

}  // namespace kvm
