/*
 * Tests decodeText, which turns raw file bytes into text by guessing their encoding. The cases are
 * UTF-8 with or without its mark, UTF-16 in either byte order with or without a mark, and legacy
 * European and Chinese code pages. It also tests IniFile parsing and its text round trip through
 * decodeText.
 */
#include <QStringEncoder>
#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "core/text_decoding.h"

namespace kvm {

TEST(TextDecoding, Utf8WithAndWithoutMarkAndGb18030) {
    const QString text = QStringLiteral("[1]\nmblx=横照模板\n");
    EXPECT_EQ(decodeText(text.toUtf8()), text);
    // The three-byte UTF-8 mark is dropped, not kept as a character.
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    const QByteArray legacy = gb.encode(text);
    // If GB18030 gave the same bytes as UTF-8, the next check would prove nothing, so the test
    // stops here.
    ASSERT_NE(legacy, text.toUtf8());
    EXPECT_EQ(decodeText(legacy), text);
}

TEST(TextDecoding, Utf16WithAMarkInEitherByteOrder) {
    const QString text = QStringLiteral("[00:01.00]翻开那一本旧相册 😀\r\n");
    for (auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        SCOPED_TRACE(int(encoding));
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        EXPECT_EQ(decodeText(encoder.encode(text)), text);
    }
    // A UTF-16 little-endian mark with nothing after it decodes to empty text.
    EXPECT_EQ(decodeText(QByteArray("\xFF\xFE", 2)), QString());
    // Saved without a mark: the NUL in every other byte gives the order away.
    const QString ksc = QStringLiteral("karaoke.add('00:01.000', '00:02.000', '甜蜜蜜', '300,300,400');\r\n");
    for (auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        SCOPED_TRACE(int(encoding));
        QStringEncoder encoder(encoding);
        EXPECT_EQ(decodeText(encoder.encode(text)), text);
        EXPECT_EQ(decodeText(encoder.encode(ksc)), ksc);
    }
}

// Legacy lyric files: a European code page the detector is sure of is read
// as such; Chinese ones are Big5 or GB18030 by the characters they hold.
TEST(TextDecoding, LegacyCodePagesAreToldApart) {
    // Each case encodes the UTF-8 literal with the named codec and expects decodeText to restore
    // it exactly.
    const struct {
        const char* codec;
        const char* text;
    } cases[] = {
        {"windows-1252", "[ti:Don’t Stop]\r\n[00:01.00]I can’t stop – it’s a café song\r\n"},
        {"windows-1252", "[00:01.00]Ich weiß, dass wir über die Straße gehen müssen\n[00:05.00]Schön\n"},
        {"windows-1251", "[00:01.00]Я люблю эту песню, потому что она очень красивая\n"},
        {"GB18030", "[ti:甜蜜蜜]\r\n[00:04.80]翻开那一本旧相册\r\n[00:09.60]每一页都是阳光\r\n"},
        {"GB18030", "[00:01.00]你\n"},
        {"GB18030", "[ti:甜蜜蜜]\r\n[00:04.80]甜蜜蜜 你笑得甜蜜蜜\r\n[00:09.60]好像花儿开在春风里\r\n"},
        {"Big5", "[ti:甜蜜蜜]\r\n[00:04.80]甜蜜蜜 你笑得甜蜜蜜\r\n[00:09.60]好像花兒開在春風裡\r\n"},
        {"Big5", "[00:01.00]我愛你\n"},
        {"Big5", "[00:01.00]我愛你，你愛我，甜蜜蜜，甜蜜蜜。\n"},
        {"GB18030", "[00:01.00]我爱你，你爱我，甜蜜蜜，甜蜜蜜。\n[00:02.00]“好像花儿开在春风里”！\n"},
        {"Big5", "karaoke.add('00:01.000', '00:02.000', '在那裡', '300,300,400');\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QStringEncoder encoder(c.codec);
        // Stops the case if this Qt build lacks the codec, rather than comparing against bad
        // encoder output.
        ASSERT_TRUE(encoder.isValid());
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(decodeText(encoder.encode(text)), text);
    }
}

// A mark says UTF-8: one bad byte in such a file is one replacement
// character, the rest reads as written.
TEST(TextDecoding, AUtf8MarkDecidesDespiteABadByte) {
    const QString before = QStringLiteral("[00:01.00]翻开那一本旧相册\n[00:02.00]每一页");
    const QString after = QStringLiteral("都是阳光\n");
    // A lone 0xFF byte in the middle of otherwise valid UTF-8 after the mark.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + before.toUtf8() + QByteArray("\xFF") + after.toUtf8();
    EXPECT_EQ(decodeText(bytes), before + QChar(QChar::ReplacementCharacter) + after);
}

// Key lookup ignores case (MBLX is found as mblx). A value runs to the end of the line after the
// first '=', and surrounding spaces are trimmed. The comment line and the line without '=' leave
// the other keys intact.
TEST(IniFile, SectionsKeysAndOddLines) {
    const IniFile ini = IniFile::parse(QStringLiteral(
        "; comment\r\n[l_x_w_j_s_y]\r\nl_x_w_j_s_y = kvm2017 \r\n\r\n[1]\r\nMBLX=a=b\r\nxpkd=|0|\r\nnoequals\r\n"));
    EXPECT_EQ(ini.value(QStringLiteral("l_x_w_j_s_y"), QStringLiteral("l_x_w_j_s_y")), QStringLiteral("kvm2017"));
    EXPECT_EQ(ini.value(QStringLiteral("1"), QStringLiteral("mblx")), QStringLiteral("a=b"));
    EXPECT_EQ(ini.value(QStringLiteral("1"), QStringLiteral("xpkd")), QStringLiteral("|0|"));
    // A missing key gives the third argument; an unknown section with no default gives empty text.
    EXPECT_EQ(ini.value(QStringLiteral("1"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.value(QStringLiteral("2"), QStringLiteral("mblx")), QString());
}

TEST(IniFile, WrittenTextReadsBack) {
    IniFile ini;
    ini.setValue(QStringLiteral("folder"), QStringLiteral("folder"), QStringLiteral("我的照片.jpg"));
    // The written text is encoded as UTF-8 and run through decodeText before parsing, as a saved
    // file read back would be.
    const IniFile back = IniFile::parse(decodeText(ini.toText().toUtf8()));
    EXPECT_EQ(back.value(QStringLiteral("folder"), QStringLiteral("folder")), QStringLiteral("我的照片.jpg"));
}

}  // namespace kvm
