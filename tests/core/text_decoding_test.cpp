#include <QStringEncoder>
#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "core/text_decoding.h"

namespace kvm {

TEST(TextDecoding, Utf8WithAndWithoutMarkAndGb18030) {
    const QString text = QStringLiteral("[1]\nmblx=横照模板\n");
    EXPECT_EQ(decodeText(text.toUtf8()), text);
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    const QByteArray legacy = gb.encode(text);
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
    EXPECT_EQ(decodeText(QByteArray("\xFF\xFE", 2)), QString());
}

TEST(IniFile, SectionsKeysAndOddLines) {
    const IniFile ini = IniFile::parse(QStringLiteral(
        "; comment\r\n[l_x_w_j_s_y]\r\nl_x_w_j_s_y = kvm2017 \r\n\r\n[1]\r\nMBLX=a=b\r\nxpkd=|0|\r\nnoequals\r\n"));
    EXPECT_EQ(ini.value(QStringLiteral("l_x_w_j_s_y"), QStringLiteral("l_x_w_j_s_y")), QStringLiteral("kvm2017"));
    EXPECT_EQ(ini.value(QStringLiteral("1"), QStringLiteral("mblx")), QStringLiteral("a=b"));
    EXPECT_EQ(ini.value(QStringLiteral("1"), QStringLiteral("xpkd")), QStringLiteral("|0|"));
    EXPECT_EQ(ini.value(QStringLiteral("1"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.value(QStringLiteral("2"), QStringLiteral("mblx")), QString());
}

TEST(IniFile, WrittenTextReadsBack) {
    IniFile ini;
    ini.setValue(QStringLiteral("folder"), QStringLiteral("folder"), QStringLiteral("我的照片.jpg"));
    const IniFile back = IniFile::parse(decodeText(ini.toText().toUtf8()));
    EXPECT_EQ(back.value(QStringLiteral("folder"), QStringLiteral("folder")), QStringLiteral("我的照片.jpg"));
}

}  // namespace kvm
