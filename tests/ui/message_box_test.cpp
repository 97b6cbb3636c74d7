#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ui/message_box.h"

namespace kvm {

// A long message is shown whole: the box grows so that every wrapped line
// fits above the button; a short one keeps the box's own size.
TEST(MessageBoxSize, LongMessagesAreNotCutAtTheBottom) {
    MessageBox box;
    box.presenter = [](const QString&) {};
    auto* label = box.findChild<QLabel*>(QStringLiteral("Label_xianshi_xiaoxi"));
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("Button_queding"));
    ASSERT_TRUE(label && ok);
    QStringList lines;
    for (int i = 1; i <= 12; ++i) lines << QStringLiteral("以下文件找不到，已从相册中略去：/home/用户/相片/第%1张.jpg").arg(i);
    box.showMessage(lines.join(QLatin1Char('\n')));
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(ok->y(), label->geometry().bottom());
    EXPECT_LE(ok->geometry().bottom(), box.height());

    box.showMessage(QStringLiteral("相册已保存。"));
    EXPECT_EQ(box.size(), QSize(584, 204));
}

}  // namespace kvm
