/*
 * Checks how hover hints are chosen and attached. hoverHintText maps an area and a caption to a
 * text, and hoverHintFor works out that area from a control's place in the widget tree.
 * installHoverHints walks a tree, stores each hint in the kvmHoverHint property and routes Enter,
 * Leave and mouse presses to a shared HintWindows. The event tests follow the text hint's fader
 * after each sent event, and the lifetime test destroys the HintWindows before its controls. The
 * last two tests build the real MainWindow and check its object names, and the album-length
 * dialog, against the hint table.
 */
#include "shell/hint_hover.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QRadioButton>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include "shell/item_hint_windows.h"
#include "production/settings_dialogs.h"
#include "shell/main_window.h"

namespace kvm {
namespace {

TEST(HintHoverTest, TextsDependOnTheAreaWhereCaptionsRepeat) {
    struct Case {
        HintArea area;
        const char* caption;
        const char* text;
    };
    // Captions shared by several areas resolve only when an area is given, while window-wide
    // captions resolve from any area, including Any.
    const Case cases[] = {
        {HintArea::Any, "添加相片", "支持多个相片文件一起添加使用"},
        {HintArea::Any, "SVCD", "画面效果最高达到1280*720"},
        {HintArea::Any, "AVI", "画面效果最高达到1920*1080"},
        {HintArea::Any, "序列图", "生成序列图片, 支持输出JPG,BMP,TGA,PCX, 画面效果最高达到1920*1080"},
        {HintArea::Any, "网站模板", "打开此软件的网站模板页面"},
        {HintArea::Photo, "删除", "删除单个相片"},
        {HintArea::Music, "删除", "删除单个音乐"},
        {HintArea::Lyric, "全删", "删除全部歌词"},
        {HintArea::Music, "绑定", "绑定歌词文件"},
        {HintArea::Lyric, "绑定", "绑定音乐文件"},
        {HintArea::Lyric, "全解绑", "解除全部绑定的音乐文件"},
        {HintArea::Music, "音乐预览", "预览音乐文件"},
        {HintArea::Lyric, "歌词设置", "对歌词进行设置,例如:歌词位置,大小,颜色,类型等等"},
        // Window-wide captions read the same from inside an area.
        {HintArea::Music, "DVD", "画面效果最高达到1920*1080"},
        // No hint: a caption of another area, an area caption without an area, unknown.
        {HintArea::Photo, "歌词设置", ""},
        {HintArea::Any, "删除", ""},
        {HintArea::Any, "卡拉OK设置", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hoverHintText(c.area, QString::fromUtf8(c.caption)), QString::fromUtf8(c.text)) << c.caption;
    // titleHintText takes an index: 0 and 3 have texts and 4 gives an empty string.
    EXPECT_EQ(titleHintText(0), QStringLiteral("退出软件"));
    EXPECT_EQ(titleHintText(3), QStringLiteral("启动窗体"));
    EXPECT_TRUE(titleHintText(4).isEmpty());
}

// A small stand-in for the main window's control tree.
class HintHoverTreeTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so hints goes before root, and root then deletes
    // every control parented to it.
    QWidget root;
    HintWindows hints;
    QPushButton* add = named(new QPushButton(QStringLiteral("添加相片"), &root), QStringLiteral("添加相片"));
    QPushButton* karaoke = named(new QPushButton(QStringLiteral("卡拉OK设置"), &root), QStringLiteral("卡拉OK设置"));
    // The panels carry the object names that hoverHintFor reads as areas; the buttons inside them
    // take their area from these parents.
    QFrame* musicPanel = named(new QFrame(&root), QStringLiteral("suiPanel_youbian_yinyue"));
    QFrame* lyricPanel = named(new QFrame(&root), QStringLiteral("suiPanel_youbian_gecishuliang"));
    QPushButton* bindSong = named(new QPushButton(QStringLiteral("绑定"), musicPanel), QStringLiteral("yinyue_0"));
    // This button has no object name, so its hint comes from the caption and the parent panel
    // alone.
    QPushButton* deleteSong = new QPushButton(QStringLiteral("删除"), musicPanel);
    // The spaces around the caption are ignored, as the expected hint in the first test below
    // shows.
    QPushButton* deleteLyric = new QPushButton(QStringLiteral(" 删除 "), lyricPanel);
    // Same text as areaLabel but without an object name, so it gets no hint; only the named label
    // does.
    QLabel* heading = new QLabel(QStringLiteral("相片区域"), &root);
    QLabel* areaLabel = named(new QLabel(QStringLiteral("相片区域"), &root), QStringLiteral("Label_xiangpianquyu"));

    template <typename W>
    static W* named(W* w, const QString& name) {
        w->setObjectName(name);
        return w;
    }
    // Builds an event of the class the type needs: Enter and mouse presses carry positions and
    // buttons, while other types such as Leave need only the type.
    static void send(QWidget* w, QEvent::Type type) {
        if (type == QEvent::Enter) {
            QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(w, &e);
        } else if (type == QEvent::MouseButtonPress) {
            QMouseEvent e(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        } else {
            QEvent e(type);
            QCoreApplication::sendEvent(w, &e);
        }
    }
};

TEST_F(HintHoverTreeTest, ControlsAreFoundByNameCaptionAndArea) {
    EXPECT_EQ(hoverHintFor(add), QStringLiteral("支持多个相片文件一起添加使用"));
    EXPECT_EQ(hoverHintFor(bindSong), QStringLiteral("绑定歌词文件"));
    EXPECT_EQ(hoverHintFor(deleteSong), QStringLiteral("删除单个音乐"));
    EXPECT_EQ(hoverHintFor(deleteLyric), QStringLiteral("删除单个歌词"));
    EXPECT_EQ(hoverHintFor(areaLabel), QStringLiteral("显示相片文件的缩略图区域"));
    EXPECT_TRUE(hoverHintFor(heading).isEmpty());
    EXPECT_TRUE(hoverHintFor(karaoke).isEmpty());
    // Five controls have hints: add, bindSong, deleteSong, deleteLyric and areaLabel; heading and
    // karaoke are skipped.
    EXPECT_EQ(installHoverHints(&root, hints), 5);
    // Again, after a control was added: it gets its hint, nothing doubles.
    auto* list = new QPushButton(QStringLiteral("列表"), lyricPanel);
    // The count covers every hinted control in the tree again, not only the new one, while the
    // filter host still holds a single child.
    EXPECT_EQ(installHoverHints(&root, hints), 6);
    EXPECT_EQ(hints.filterHost().children().size(), 1);
    EXPECT_EQ(hoverHintFor(list), QStringLiteral("歌词列表"));
}

TEST_F(HintHoverTreeTest, EnterShowsLeaveAndPressFadeOut) {
    installHoverHints(&root, hints);
    TextHintWindow& w = hints.textHint();
    HintFader& f = w.fader();

    // Entering sets the text at once but only starts the wait; the window is not shown yet.
    send(deleteSong, QEvent::Enter);
    EXPECT_EQ(f.state(), HintFader::State::Waiting);
    EXPECT_EQ(w.text(), QStringLiteral("删除单个音乐"));
    send(deleteSong, QEvent::Leave);
    // Leaving before the delay stops the fade-in timer, so nothing shows even 3000 ms later.
    EXPECT_FALSE(f.fadeInTimer().running);
    f.advance(3000);
    EXPECT_FALSE(w.isVisible());

    send(add, QEvent::Enter);
    f.advance(2100);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.text(), QStringLiteral("支持多个相片文件一起添加使用"));
    // A press on the control starts the fade-out from 255, which takes 26 one-millisecond steps to
    // hide.
    send(add, QEvent::MouseButtonPress);
    EXPECT_EQ(f.state(), HintFader::State::FadingOut);
    f.advance(26);
    EXPECT_FALSE(w.isVisible());

    // A control without a hint leaves the hint alone.
    send(add, QEvent::Enter);
    send(karaoke, QEvent::Enter);
    send(karaoke, QEvent::Leave);
    // Entering and leaving karaoke, which has no hint, leaves the wait started by add untouched.
    EXPECT_EQ(f.state(), HintFader::State::Waiting);

    QPushButton extra(QStringLiteral("x"), &root);
    // attachHoverHint gives a control a hint text directly, whatever its caption or name.
    attachHoverHint(&extra, QStringLiteral("全屏"), hints);
    send(&extra, QEvent::Enter);
    EXPECT_EQ(w.text(), QStringLiteral("全屏"));
}

TEST(HintHoverLifetimeTest, ControlsOutlivingTheHintsCallNothing) {
    QWidget root;
    auto* add = new QPushButton(QStringLiteral("添加音乐"), &root);
    add->setObjectName(QStringLiteral("添加音乐"));
    // The unique_ptr lets the test destroy the HintWindows while root and its button still exist.
    auto hints = std::make_unique<HintWindows>(&root);
    ASSERT_EQ(installHoverHints(&root, *hints), 1);
    // A hint is requested before the reset, so the HintWindows is destroyed in the middle of a
    // cycle.
    hints->showTextHint(QStringLiteral("x"));
    hints.reset();
    // Enter and Leave on the surviving button must not reach the destroyed hints; these sends only
    // have to return.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(add, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(add, &leave);
    // The text hint window is the root's child until the root goes; it stays closed.
    for (const QWidget* w : root.findChildren<QWidget*>(QStringLiteral("TForm30"))) EXPECT_FALSE(w->isVisible());
}

// The real main window's controls carry the names the table looks for.
TEST(HintHoverMainWindowTest, MainWindowControlsGetTheirHints) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // MainWindow takes a folder path; the temporary directory keeps the test's files apart and is
    // removed afterwards.
    MainWindow main(folder.path());
    HintWindows hints;
    installHoverHints(&main, hints);
    struct Expect {
        const char* name;
        const char* text;
    };
    const Expect expected[] = {
        {"添加相片", "支持多个相片文件一起添加使用"},
        {"添加音乐", "支持多个音乐文件一起添加使用"},
        {"添加歌词", "支持多个歌词文件一起添加使用"},
        {"相册长度", "相册长度以相片时间长度为准(音乐在相册结束时截止), 或以音乐时间长度为准(相片可随节拍切换)"},
        {"文字特效", "支持多条文字特效,支持指定时间显示,颜色,字体,大小,字型等设置"},
        {"画面特效", "支持多条画面特效,支持指定时间显示"},
        {"其它设置", "支持PAL,NTSC电视制式,画质效果支持一般画质,高清画质"},
        {"歌词制作", "LRC歌词制作,支持导入txt文件,lrc文件,更改歌词时间,预览歌词"},
        {"VCD", "画面效果最高达到1280*720"},
        {"DVD", "画面效果最高达到1920*1080"},
        {"序列图", "生成序列图片, 支持输出JPG,BMP,TGA,PCX, 画面效果最高达到1920*1080"},
        {"相片区域", "显示相片文件的缩略图区域"},
        {"网站模板", "打开此软件的网站模板页面"},
        {"yinyue_0", "绑定歌词文件"},
        {"yinyue_1", "解除绑定的歌词文件"},
        {"yinyue_2", "自动绑定全部歌词文件"},
        {"yinyue_3", "解除全部绑定的歌词文件"},
        {"geci_0", "绑定音乐文件"},
        {"geci_3", "解除全部绑定的音乐文件"},
        {"geci_shezhi", "对歌词进行设置,例如:歌词位置,大小,颜色,类型等等"},
    };
    for (const Expect& e : expected) {
        // Controls are looked up by object name, so names such as yinyue_0 and geci_shezhi must
        // match the main window exactly.
        const QWidget* w = main.findChild<QWidget*>(QString::fromUtf8(e.name));
        ASSERT_NE(w, nullptr) << e.name;
        // installHoverHints records the text in the kvmHoverHint property, which is read back here
        // instead of hovering.
        EXPECT_EQ(w->property("kvmHoverHint").toString(), QString::fromUtf8(e.text)) << e.name;
    }
    // The information panels' headings read like the area buttons but are no buttons.
    for (const QLabel* l : main.findChildren<QLabel*>())
        if (l->text().trimmed() == QStringLiteral("相片区域") && l->objectName().isEmpty()) {
            // An unset property gives an invalid QVariant, so this checks that the heading got no
            // hint at all, not merely an empty one.
            EXPECT_FALSE(l->property("kvmHoverHint").isValid());
        }
}

// The hover text of "相册长度" offers what its dialog offers, and nothing else.
TEST(HintHoverTextTest, AlbumLengthHintAgreesWithItsDialog) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MainWindow main(folder.path());
    HintWindows hints;
    installHoverHints(&main, hints);
    const QWidget* button = main.findChild<QWidget*>(QStringLiteral("相册长度"));
    ASSERT_NE(button, nullptr);
    const QString hint = button->property("kvmHoverHint").toString();
    AlbumLengthDialog dialog(main.board());
    const QList<QRadioButton*> options = dialog.findChildren<QRadioButton*>();
    ASSERT_FALSE(options.isEmpty());
    // The label of each option must appear verbatim in the hint.
    for (const QRadioButton* option : options)
        EXPECT_TRUE(hint.contains(option->text())) << option->text().toStdString();
    // Phrases that the dialog does not offer must not appear in the hint either.
    EXPECT_FALSE(hint.contains(QStringLiteral("音乐长度为准")));
    EXPECT_FALSE(hint.contains(QStringLiteral("两种")));
}

}  // namespace
}  // namespace kvm
