#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/main_window.h"
#include "shell/main_window_fixture.h"
#include "test_support.h"

namespace kvm {

// The album commands are found where a user looks first: a "相册" button in
// the title strip, the album's name and the program's icon open the album
// menu, and resting on them says what they do.
TEST_F(MainWindowTest, TheAlbumMenuOpensFromTheTitleStrip) {
    start();
    ASSERT_TRUE(startedOk);
    MainWindow& w = *windows->main;
    int opened = 0;
    w.albumMenu = [&](const QPoint&) { ++opened; };
    w.setAlbumTitle(QStringLiteral("我的相册 *"));

    auto* button = w.findChild<QPushButton*>(QStringLiteral("Button_xiangce"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), QStringLiteral("相册"));
    EXPECT_LE(button->geometry().bottom(), 44) << "in the title strip";
    EXPECT_TRUE(button->property("kvmHoverHint").toString().contains(QStringLiteral("Ctrl+O")));
    button->click();
    EXPECT_EQ(opened, 1);

    auto* title = w.findChild<QLabel*>(QStringLiteral("Label_xiangce_mingcheng"));
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->x(), button->geometry().right()) << "the name follows the button";
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, title->geometry().center());
    EXPECT_EQ(opened, 2);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));  // the icon
    EXPECT_EQ(opened, 3);

    QMouseEvent move(QEvent::MouseMove, QPointF(title->geometry().center()), QPointF(w.mapToGlobal(title->geometry().center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_TRUE(w.hints().textHint().text().contains(QStringLiteral("打开")));
}

}  // namespace kvm
