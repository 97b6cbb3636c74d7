/*
 * Tests ChoiceDialog on its own and as the prompt behind AlbumFileCommands::ask. whenShown queues
 * a callback that waits for the dialog to become the active modal widget, then acts on it while
 * ask blocks in its modal loop.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/album_file_commands.h"
#include "shell/main_window_fixture.h"
#include "test_support.h"
#include "ui/choice_dialog.h"

namespace kvm {

namespace {

// Runs `act` on the choice dialog once it is shown.
void whenShown(const std::function<void(ChoiceDialog&)>& act) {
    // Posted with zero delay so it runs inside the event loop that ask starts. If the wait ends
    // with no dialog, d stays null and nothing is done.
    QTimer::singleShot(0, [act] {
        ChoiceDialog* d = nullptr;
        test::waitUntil([&] { return (d = qobject_cast<ChoiceDialog*>(QApplication::activeModalWidget())) != nullptr; });
        if (d) act(*d);
    });
}

}  // namespace

TEST(ChoiceDialog, ReturnsTheButtonChosenAndTheLastForEscapeAndGrowsWithTheQuestion) {
    ChoiceDialog dialog(QStringLiteral("相册"));
    // Clicking the second button makes ask return its index, 1.
    whenShown([](ChoiceDialog& d) { d.buttons().value(1)->click(); });
    EXPECT_EQ(dialog.ask(QStringLiteral("要恢复吗？"), {QStringLiteral("恢复"), QStringLiteral("另一个"), QStringLiteral("放弃")}), 1);
    const int shortHeight = dialog.height();

    // Fourteen path lines make a tall question. The dialog must grow more than 150 pixels past the
    // short case and keep its last button inside its height.
    QStringList lines;
    for (int i = 0; i < 14; ++i) lines << QStringLiteral("/home/user/照片/第%1张.jpg").arg(i);
    int lastBottom = 0;
    whenShown([&](ChoiceDialog& d) {
        lastBottom = d.buttons().last()->geometry().bottom();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &escape);
    });
    // Escape gives the index of the last of the three buttons, 2.
    EXPECT_EQ(dialog.ask(lines.join(QLatin1Char('\n')), {QStringLiteral("查找…"), QStringLiteral("略去并打开"), QStringLiteral("取消")}), 2);
    EXPECT_GT(dialog.height(), shortHeight + 150);
    EXPECT_LT(lastBottom, dialog.height());
    EXPECT_EQ(dialog.buttons().size(), 3);
}

// The album commands ask in the program's own skinned dialog.
TEST_F(MainWindowTest, AlbumQuestionsUseTheSkinnedDialog) {
    start();
    ASSERT_TRUE(startedOk);
    AlbumFileCommands* commands = nullptr;
    for (auto& w : windows->features)
        if (auto* c = dynamic_cast<AlbumFileCommands*>(w.get())) commands = c;
    ASSERT_NE(commands, nullptr);
    QString asked;
    whenShown([&](ChoiceDialog& d) {
        asked = d.question();
        d.buttons().value(0)->click();
    });
    EXPECT_EQ(commands->ask(QStringLiteral("要保存吗？"), {QStringLiteral("保存"), QStringLiteral("取消")}), 0);
    EXPECT_EQ(asked, QStringLiteral("要保存吗？"));
}

}  // namespace kvm
