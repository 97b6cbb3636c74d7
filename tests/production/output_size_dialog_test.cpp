#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "mcl/mcl_profile.h"
#include "production/conversion_run.h"
#include "production/output_sizes.h"
#include "production/settings_dialogs.h"
#include "test_support.h"

namespace kvm {
namespace {

const QString kCapNote = QStringLiteral("一般画质最大输出 1280 × 720，更大的尺寸请在“其它设置”中选择高清画质");

// The size dialog offers only what the picture quality gives, so the album
// comes out at the size the user chose; the note says why larger sizes are
// missing. The disc kinds offer the disc player's size first, chosen by
// default, and the sizes for computers after it.
TEST(OutputSizeDialog, OffersTheSizesTheQualityGivesForEveryKind) {
    struct Case {
        const char* kind;
        const char* quality;
        int count;
        const char* first;
        const char* largest;
        const char* chosen;  // the default
        bool note;
    };
    const Case cases[] = {
        {"VCD", "yiban_huazhi", 6, "352 × 288 VCD光盘", "1280 × 720 电脑播放", "352 × 288", false},
        {"VCD", "gaoqing_huazhi", 6, "352 × 288 VCD光盘", "1280 × 720 电脑播放", "352 × 288", false},
        {"SVCD", "yiban_huazhi", 6, "480 × 576 SVCD光盘", "1280 × 720 电脑播放", "480 × 576", true},
        {"SVCD", "gaoqing_huazhi", 9, "480 × 576 SVCD光盘", "1920 × 1080 电脑播放", "480 × 576", false},
        {"DVD", "yiban_huazhi", 6, "720 × 576 DVD光盘", "1280 × 720 电脑播放", "720 × 576", true},
        {"DVD", "gaoqing_huazhi", 9, "720 × 576 DVD光盘", "1920 × 1080 电脑播放", "720 × 576", false},
        {"AVI", "yiban_huazhi", 5, "320 × 176", "1280 × 720", "1280 × 720", true},
        {"AVI", "gaoqing_huazhi", 8, "320 × 176", "1920 × 1080", "1920 × 1080", false},
        // Image sequences keep every size at either quality.
        {"XLTP", "yiban_huazhi", 8, "320 × 176", "1920 × 1080", "1920 × 1080", false},
        {"XLTP", "gaoqing_huazhi", 8, "320 × 176", "1920 × 1080", "1920 × 1080", false},
    };
    Board main{QStringLiteral("TForm1")};
    defineMainBoard(main);
    OutputSizeDialog dialog(main);
    const auto* note = dialog.findChild<QLabel*>(QStringLiteral("Label_huazhi_xianzhi"));
    ASSERT_NE(note, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.quality);
        main.setText(QStringLiteral("Edit_huanmian_zhiliang"), QString::fromLatin1(c.quality));
        QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
        ASSERT_TRUE(dialog.ask(QString::fromLatin1(c.kind)));
        const QStringList offered = dialog.offeredSizes();
        ASSERT_EQ(offered.size(), c.count);
        EXPECT_EQ(offered.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(offered.last(), QString::fromUtf8(c.largest));
        EXPECT_EQ(outputSizeText(dialog.chosenSize()), QString::fromUtf8(c.chosen));
        EXPECT_EQ(dialog.capNote(), c.note ? kCapNote : QString());
        EXPECT_EQ(note->isVisibleTo(&dialog), c.note);

        // Every offered size is encoded as it is, never shrunk.
        const QualitySizes sizes =
            outputSizesFor(QString::fromLatin1(c.kind), QString::fromLatin1(c.quality), QStringLiteral("PAL"));
        const QSize format = frameFormatFor(QString::fromLatin1(c.quality), QString::fromLatin1(c.kind)).value_or(QSize());
        for (const QSize& size : sizes.sizes.sizes) {
            const mcl::Size encoded =
                mcl::encodedSize({size.width(), size.height()}, {format.width(), format.height()}, {1920, 1080});
            EXPECT_EQ(QSize(encoded.width, encoded.height), size);
        }
    }
}

TEST(OutputSizeDialog, DefaultButtonAndQualityChangeBetweenRuns) {
    Board main{QStringLiteral("TForm1")};
    defineMainBoard(main);
    OutputSizeDialog dialog(main);
    main.setText(QStringLiteral("Edit_huanmian_zhiliang"), QStringLiteral("yiban_huazhi"));
    QSize picked;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.selectSize(5);
        picked = dialog.chosenSize();
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("默认")) b->click();
        dialog.accept();
    });
    ASSERT_TRUE(dialog.ask(QStringLiteral("DVD")));
    EXPECT_EQ(picked, QSize(1280, 720));
    EXPECT_EQ(dialog.chosenSize(), QSize(720, 576));

    // Switching to high quality in "其它设置" brings the large sizes back;
    // NTSC brings the NTSC disc size.
    main.setText(QStringLiteral("Edit_huanmian_zhiliang"), QStringLiteral("gaoqing_huazhi"));
    main.setText(QStringLiteral("Edit_VCDSVCDDVD_zhishi"), QStringLiteral("NTSC"));
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    ASSERT_TRUE(dialog.ask(QStringLiteral("DVD")));
    EXPECT_EQ(dialog.chosenSize(), QSize(720, 480));
    EXPECT_EQ(dialog.offeredSizes().last(), QStringLiteral("1920 × 1080 电脑播放"));
    EXPECT_TRUE(dialog.capNote().isEmpty());
}

}  // namespace
}  // namespace kvm
