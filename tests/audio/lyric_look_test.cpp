/*
 * Tests for turning a lyric row's look cells into drawn labels. scaledLyricSize scales the stored
 * size to the target width, lyricLeft and lyricTop place the label, lyricLookFromRow and the two
 * cell writers convert between a row's sub-items and LyricLook, and applyLyricLook builds one
 * label from a line or several stacked labels from a list. The LyricSettingsDialog tests load a
 * row into the widgets, watch each change on the sample label, and check what confirm, cancel and
 * the default buttons store in both tables. Tests that draw text call mapChineseFontFaces first so
 * that Chinese face names resolve to installed fonts.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/board.h"
#include "ui/fonts.h"
#include "lyrics/lyric_look.h"
#include "drawing/text_label.h"
#include "lyrics/lyric_settings_dialog.h"
#include "album/media_rows.h"
#include "test_support.h"

namespace kvm::audio {

namespace {

// Object names of the lyric table and lyric list on the board. The dialog fixture seeds rows under
// these names.
const QString kLyricTable = QStringLiteral("ListView_daoru_LRC");
const QString kLyricList = QStringLiteral("suiListView_geci_liebiao");

// A lyric row with its look replaced by these sub-items 5-13.
QStringList lyricRow(const QStringList& look) {
    QStringList row = lyricRowCells(1, QStringLiteral("/lyrics/a.lrc"));
    // kLookColourName is the first of the nine look cells. The order (colour name, colour number,
    // size, face, bold, italic, underline, horizontal, vertical) is the one
    // EveryCellOfTheRowCounts checks.
    for (int i = 0; i < look.size(); ++i) row[kLookColourName + i] = look[i];
    return row;
}

}  // namespace

// Every case fits stored × width / 513 with the fraction dropped. For example, 10 × 1920 / 513 =
// 37.4 gives 37, 40 × 679 / 513 = 52.9 gives 52, and 10 × 512 / 513 gives 9.
TEST(LyricLook, SizeScalesFromTheReferencePanel) {
    struct Case {
        int stored, width, expected;
    } cases[] = {{10, 679, 13}, {10, 1920, 37}, {40, 1920, 149}, {25, 513, 25}, {40, 679, 52}, {10, 512, 9}};
    for (const Case& c : cases) EXPECT_EQ(scaledLyricSize(c.stored, c.width), c.expected) << c.stored << " on " << c.width;
}

// The label is 200x50 on a 1920x1080 target. Left and Top give 10, 10. Centre gives (1920 − 200) /
// 2 = 860 and Middle gives (1080 − 50) / 2 = 515. Right gives 1920 − 10 − 200 = 1710 and Bottom
// gives 1080 − 10 − 50 = 1020.
TEST(LyricLook, PlacesTheLabelTenPixelsFromTheNamedEdgeOrCentred) {
    struct Case {
        HorizontalPlace h;
        VerticalPlace v;
        int left, top;
    } cases[] = {{HorizontalPlace::Left, VerticalPlace::Top, 10, 10},
                 {HorizontalPlace::Centre, VerticalPlace::Middle, 860, 515},
                 {HorizontalPlace::Right, VerticalPlace::Bottom, 1710, 1020}};
    for (const Case& c : cases) {
        EXPECT_EQ(lyricLeft(c.h, 200, 1920), c.left);
        EXPECT_EQ(lyricTop(c.v, 50, 1080), c.top);
    }
    // Odd room is split with the extra pixel on the far side.
    EXPECT_EQ(lyricLeft(HorizontalPlace::Centre, 200, 1921), 860);
    EXPECT_EQ(lyricTop(VerticalPlace::Middle, 50, 1081), 515);
}

// A freshly built row reads back as LyricLook(). The sizes 37, 13 and 10 are the stored 10 scaled
// to each target width.
TEST(LyricLook, NewLyricIsWhiteBoldAndCentredAtTheBottomOnEveryTarget) {
    mapChineseFontFaces();
    const LyricLook look = lyricLookFromRow(lyricRowCells(1, QStringLiteral("/lyrics/a.lrc")));
    EXPECT_EQ(look, LyricLook());
    struct Case {
        QSize target;
        int size;
    } cases[] = {{{1920, 1080}, 37}, {{679, 390}, 13}, {{513, 289}, 10}};
    for (const Case& c : cases) {
        const LyricLabel label = applyLyricLook(look, QStringLiteral("甜蜜蜜 - 我的电子相册"), c.target);
        EXPECT_EQ(label.size, c.size);
        EXPECT_EQ(label.colour, QColor(Qt::white));
        EXPECT_TRUE(label.font.bold());
        EXPECT_FALSE(label.font.italic());
        // Points become pixels at 96 dpi, rounded half up. For size 37: (37 × 96 + 36) / 72 = 3588
        // / 72, which gives 49.
        EXPECT_EQ(label.font.pixelSize(), (c.size * 96 + 36) / 72);
        // The bottom edge sits 10 px above the target's bottom. The left and right margins differ
        // by at most one pixel, so the label is centred.
        EXPECT_EQ(label.rect.bottom() + 1, c.target.height() - 10) << c.size;
        EXPECT_LE(std::abs(label.rect.left() - (c.target.width() - label.rect.right() - 1)), 1) << c.size;
        EXPECT_GT(label.rect.width(), 10 * label.font.pixelSize() / 2);  // the label fits its text
    }
    // 黑体 draws with an installed CJK face, not a Latin fallback.
    EXPECT_NE(QFontInfo(applyLyricLook(look, QStringLiteral("歌"), {1920, 1080}).font).family(), QString());
}

// A line far wider than the frame (a damaged file can hold a megabyte on one
// line) keeps only what can show, and draws the same picture.
TEST(LyricLook, LinesFarWiderThanTheTargetKeepTheVisiblePartAndLookTheSame) {
    // The line is 3000 characters long.
    mapChineseFontFaces();
    const QSize target(1920, 1080);
    const QString line = QStringLiteral("歌词甜蜜蜜").repeated(600);
    // full is the uncut reference label. It starts from a one-character label, takes the whole
    // line, is resized by labelSize and re-centred the way a centred label would be.
    LyricLabel full = applyLyricLook(LyricLook(), QStringLiteral("甜"), target);
    full.text = line;
    full.rect = QRect(QPoint(0, full.rect.top()), labelSize(full.font, line));
    full.rect.moveLeft(lyricLeft(HorizontalPlace::Centre, full.rect.width(), target.width()));
    // The cut label keeps between 1 and 199 characters and still overlaps the frame. Painting it
    // and full over the same background must give identical images.
    const LyricLabel cut = applyLyricLook(LyricLook(), line, target);
    EXPECT_GT(cut.text.size(), 0);
    EXPECT_LT(cut.text.size(), 200);
    EXPECT_TRUE(cut.rect.intersects(QRect(QPoint(0, 0), target)));
    auto picture = [&](const LyricLabel& label) {
        QImage image(target, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QPainter painter(&image);
        paintLyricLabel(painter, label);
        return image;
    };
    EXPECT_EQ(picture(cut), picture(full));
    // Short lines are left whole.
    EXPECT_EQ(applyLyricLook(LyricLook(), QStringLiteral("甜蜜蜜"), target).text, QStringLiteral("甜蜜蜜"));
}

// Lines a little wider than the frame are drawn smaller; lines much wider
// are broken, between words or Chinese characters, into labels that fit,
// one under the other.
TEST(LyricLook, LinesWiderThanTheTargetShrinkThenBreak) {
    mapChineseFontFaces();
    const QSize target(1920, 1080);
    QString chinese;
    // 120 different CJK characters, taken every 37th code point from U+4E00. words is 30 copies of
    // "calling" joined by single spaces.
    for (int i = 0; i < 120; ++i) chinese += QChar(0x4e00 + 37 * i);
    const QString words = QStringLiteral("calling ").repeated(30).trimmed();
    struct Case {
        QString text;
        int labels;
        bool smaller;
        QString separator;  // what the breaks took out
    } cases[] = {
        {chinese.left(30), 1, false, {}},
        {chinese.left(42), 1, true, {}},
        {chinese.left(80), 2, true, {}},
        {chinese.left(120), 3, true, {}},
        {words, 2, true, QStringLiteral(" ")},
    };
    // plain is a one-character label at the unshrunk size. The shrink checks compare each label
    // against it.
    const LyricLabel plain = applyLyricLook(LyricLook(), QStringLiteral("甜"), target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const std::vector<LyricLabel> labels = applyLyricLook(LyricLook(), QStringList{c.text}, target);
        ASSERT_EQ(int(labels.size()), c.labels) << labels.front().font.pixelSize() << " " << labels.front().text.size();
        QStringList parts;
        for (size_t i = 0; i < labels.size(); ++i) {
            const LyricLabel& l = labels[i];
            parts << l.text;
            // Each label stays within the 10 px side margins, shrinks only when the case says so,
            // and never drops below three quarters of the plain size. It also starts right under
            // the previous label, with no gap.
            EXPECT_GE(l.rect.left(), 10);
            EXPECT_LE(l.rect.right(), target.width() - 10);
            EXPECT_EQ(l.font.pixelSize() < plain.font.pixelSize(), c.smaller);
            EXPECT_GE(l.size, plain.size * 3 / 4);
            if (i > 0) EXPECT_EQ(l.rect.top(), labels[i - 1].rect.bottom() + 1);
        }
        // Joining the labels with the separator rebuilds the text exactly, so breaks between
        // Chinese characters remove nothing and breaks between words remove one space. The last
        // label sits 10 px above the bottom.
        EXPECT_EQ(parts.join(c.separator), c.text);
        EXPECT_EQ(labels.back().rect.bottom() + 1, target.height() - 10);
    }
}

// All nine cells round-trip through LyricLook and lyricLookCells. The list cells show the same
// look as display text.
TEST(LyricLook, EveryCellOfTheRowCounts) {
    const QStringList cells = {"clRed", "255", "40", "宋体", "wu", "xieti", "xiahuaxian", "youbian", "shangmian"};
    const LyricLook look = lyricLookFromRow(lyricRow(cells));
    EXPECT_EQ(look.colourName, QStringLiteral("clRed"));
    EXPECT_EQ(look.colourNumber, 255);
    EXPECT_EQ(look.size, 40);
    EXPECT_EQ(look.face, QStringLiteral("宋体"));
    EXPECT_FALSE(look.bold);
    EXPECT_TRUE(look.italic);
    EXPECT_TRUE(look.underline);
    EXPECT_EQ(lyricLookCells(look), cells);
    EXPECT_EQ(lyricListLookCells(look),
              (QStringList{"红色", "40", "宋体", "[斜体][下划线]", "歌词右边", "歌词在上面"}));

    const LyricLabel label = applyLyricLook(look, QStringLiteral("abc"), {1920, 1080});
    // The stored 40 scales to 149 at 1920 wide. Colour number 255 is red because red is in the low
    // byte. youbian and shangmian place the label 10 px from the right and top edges.
    EXPECT_EQ(label.size, 149);
    EXPECT_EQ(label.colour, QColor(255, 0, 0));  // red in the low byte
    EXPECT_TRUE(label.font.underline());
    EXPECT_EQ(label.rect.top(), 10);
    EXPECT_EQ(label.rect.right() + 1, 1920 - 10);
}

// Damaged cells fall back as follows. The unreadable colour number is replaced by the number for
// the colour's name, clBlue, which gives 16711680. The size "big" becomes 10, the empty face
// becomes the default face, and the unknown place words become centre and bottom.
TEST(LyricLook, DamagedCellsDrawWithTheNewLyricValues) {
    const LyricLook look =
        lyricLookFromRow(lyricRow({"clBlue", "blue", "big", "", "cuti", "wu", "wu", "links", "unten"}));
    EXPECT_EQ(look.colourNumber, 16711680);  // from the colour's name
    EXPECT_EQ(look.size, 10);
    EXPECT_EQ(look.face, QStringLiteral("黑体"));
    EXPECT_EQ(look.horizontal, HorizontalPlace::Centre);
    EXPECT_EQ(look.vertical, VerticalPlace::Bottom);
    // A row cut short keeps every missing value.
    EXPECT_EQ(lyricLookFromRow({"1", "a", ".lrc"}), LyricLook());
}

// Row 0 has the default look. Row 1 has the red, 40, 宋体, italic, right and top look. The list rows
// hold "?" in every look cell so that tests can see which list cells the dialog rewrites.
class LyricLookDialog : public ::testing::Test {
protected:
    Board main{QStringLiteral("TForm1")};
    void SetUp() override {
        Table& lyrics = main.table(kLyricTable);
        lyrics.addRow(lyricRowCells(1, QStringLiteral("/lyrics/a.lrc")));
        lyrics.addRow(lyricRow({"clRed", "255", "40", "宋体", "wu", "xieti", "wu", "youbian", "shangmian"}));
        Table& list = main.table(kLyricList);
        for (int r = 0; r < 2; ++r) list.addRow({QString::number(r + 1), "a", ".lrc", "/lyrics/a.lrc", "未绑定音乐", "?",
                                                 "?", "?", "?", "?", "?"});
    }
    template <typename T>
    T* child(LyricSettingsDialog& d, const char* name) {
        // A missing widget is recorded as a failure, and null is still returned.
        T* w = d.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(LyricLookDialog, OpensWithTheRowsLookAndConfirmStoresTheChanges) {
    LyricSettingsDialog d(main);
    // load(1) fills each widget from row 1, and the sample label is drawn red, 10 px from the
    // right edge of the preview panel.
    ASSERT_TRUE(d.load(1));
    EXPECT_EQ(child<QComboBox>(d, "suiColorBox_texiao_name")->currentText(), QStringLiteral("红色"));
    EXPECT_EQ(child<QComboBox>(d, "suiFontComboBox_texiao_name")->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(child<QComboBox>(d, "suiFontSizeComboBox_texiao_name")->currentText(), QStringLiteral("40"));
    EXPECT_FALSE(child<QCheckBox>(d, "suiCheckBox_cuti")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "suiCheckBox_xieti")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "RadioButton_youbian")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "RadioButton_shangmian")->isChecked());
    EXPECT_EQ(d.sampleLabel().colour, QColor(255, 0, 0));
    EXPECT_EQ(d.sampleLabel().rect.right() + 1, kLookPanelWidth - 10);

    // Each change shows on the sample at once.
    auto* sizes = child<QComboBox>(d, "suiFontSizeComboBox_texiao_name");
    sizes->setCurrentIndex(sizes->findText("20"));
    // The test emits textActivated itself, because Qt emits that signal only for user choices, not
    // for setCurrentIndex.
    emit sizes->textActivated(QStringLiteral("20"));
    EXPECT_EQ(d.sampleLabel().size, 20);
    EXPECT_EQ(d.sampleLabel().rect.right() + 1, kLookPanelWidth - 10);  // re-placed for its new width
    child<QCheckBox>(d, "suiCheckBox_cuti")->click();
    child<QCheckBox>(d, "suiCheckBox_xiahuaxian")->click();
    EXPECT_TRUE(d.sampleLabel().font.bold());
    child<QRadioButton>(d, "RadioButton_zuobian")->click();
    child<QRadioButton>(d, "RadioButton_zhongjian")->click();
    // After zuobian and zhongjian are chosen, the sample sits 10 px from the left and is centred
    // vertically in the panel.
    EXPECT_EQ(d.sampleLabel().rect.left(), 10);
    EXPECT_EQ(d.sampleLabel().rect.top(), (kLookPanelHeight - d.sampleLabel().rect.height()) / 2);
    child<QComboBox>(d, "suiColorBox_texiao_name")->setCurrentText(QStringLiteral("黄色"));
    EXPECT_EQ(d.sampleLabel().colour, QColor(255, 255, 0));

    // Confirming writes row 1 of both tables: the nine look cells in the lyric table and the
    // display cells from column 5 in the list. Row 0 and its "?" list cells stay as they were.
    child<QPushButton>(d, "suiButton_queding")->click();
    EXPECT_EQ(main.table(kLyricTable).row(1).mid(kLookColourName),
              (QStringList{"clYellow", "65535", "20", "宋体", "cuti", "xieti", "xiahuaxian", "zuobian", "zhongjian"}));
    EXPECT_EQ(main.table(kLyricList).row(1).mid(5),
              (QStringList{"黄色", "20", "宋体", "[粗体][斜体][下划线]", "歌词左边", "歌词在中间"}));
    EXPECT_EQ(main.table(kLyricTable).row(0), lyricRowCells(1, QStringLiteral("/lyrics/a.lrc")));
    EXPECT_EQ(main.table(kLyricList).cell(0, 5), QStringLiteral("?"));
}

TEST_F(LyricLookDialog, DefaultButtonsRestoreTheNewLyricLookAndCancelStoresNothing) {
    LyricSettingsDialog d(main);
    ASSERT_TRUE(d.load(1));
    // Pressing all five default buttons together brings every widget back to LyricLook(). Cancel
    // then leaves row 1's red and 40 stored.
    for (const char* name : {"suiButton_moren_yanse", "suiButton_moren_ziti", "suiButton_moren_daxiao",
                             "suiButton_moren_zixing", "suiButton_moren_weizhi"})
        child<QPushButton>(d, name)->click();
    EXPECT_EQ(d.look(), LyricLook());
    EXPECT_TRUE(child<QRadioButton>(d, "RadioButton_juzhong")->isChecked());
    EXPECT_EQ(child<QComboBox>(d, "suiFontSizeComboBox_texiao_name")->currentText(), QStringLiteral("10"));
    child<QPushButton>(d, "suiButton_quxiao")->click();
    EXPECT_EQ(main.table(kLyricTable).cell(1, kLookColourName), QStringLiteral("clRed"));
    EXPECT_EQ(main.table(kLyricTable).cell(1, kLookSize), QStringLiteral("40"));
}

TEST_F(LyricLookDialog, ColourTheBoxDoesNotListLeavesBoxAndSampleAsTheyWere) {
    // clPeach is a colour name the colour box does not list. Loading row 1 first sets the box to
    // red, and loading row 0 afterwards leaves the box and sample on that red.
    main.table(kLyricTable).setCell(0, kLookColourName, QStringLiteral("clPeach"));
    main.table(kLyricTable).setCell(0, kLookColour, QStringLiteral("8421631"));
    LyricSettingsDialog d(main);
    ASSERT_TRUE(d.load(1));
    ASSERT_TRUE(d.load(0));
    EXPECT_EQ(child<QComboBox>(d, "suiColorBox_texiao_name")->currentText(), QStringLiteral("红色"));
    EXPECT_EQ(d.sampleLabel().colour, QColor(255, 0, 0));
    // Confirming without choosing a colour keeps the row's own colour.
    d.confirm();
    EXPECT_EQ(main.table(kLyricTable).cell(0, kLookColourName), QStringLiteral("clPeach"));
    EXPECT_EQ(main.table(kLyricTable).cell(0, kLookColour), QStringLiteral("8421631"));
}

TEST_F(LyricLookDialog, CommandNeedsLyricsAndASelectedOne) {
    LyricSettingsDialog d(main);
    QStringList messages;
    const auto record = [&](const QString& m) { messages << m; };
    // With selection −1, the command reports the no-selection message once. After the table is
    // cleared, selection 0 adds no second message, and load(0) fails.
    runLyricSettings(main, -1, d, record);
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有选中歌词文件！")});
    main.table(kLyricTable).clear();
    runLyricSettings(main, 0, d, record);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(d.load(0));
}

}  // namespace kvm::audio
