/*
 * Checks that BindingConfirmWindow sizes its message label for each question. Short questions fit
 * on one line, long ones wrap without a nearly empty last line, and the buttons sit below the
 * label inside a window at most 640 wide. wrappedLines reruns Qt's word wrapping with the label's
 * font and width, to see the lines the label would show. The cases are asked in turn on one
 * window, so the final short question also checks that the window goes back to 420x170.
 */
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "album/binding.h"
#include "media/binding_windows.h"
#include "core/board.h"
#include "core/main_board.h"

namespace kvm::audio {
namespace {

// The lines a label of this width and font breaks the text into.
QStringList wrappedLines(const QString& text, const QFont& font, int width) {
    // The text is laid out one line at a time at the given width, with the label's centred
    // word-wrap option; each line's text is the slice given by its start and length.
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

TEST(BindingConfirmLayout, QuestionsFitTheirLabelWithoutALoneLastWord) {
    Board main{QStringLiteral("TForm1")};
    defineMainBoard(main);
    BindingConfirmWindow window(main);
    // Presenting is replaced with a no-op, so ask() only fills in and sizes the window.
    window.presenter = [] {};
    auto* label = window.findChild<QLabel*>(QStringLiteral("Label_xianshi_xiaoxi"));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("suiButton2"));
    auto* no = window.findChild<QPushButton*>(QStringLiteral("suiButton1"));
    ASSERT_TRUE(label && ok && no);

    const QString autoBind = QStringLiteral("自动绑定会先解绑所有的绑定,然后按顺序重新自动绑定。确定自动绑定吗？");
    struct Case {
        QString question;
        int lines;  // 0: more than one, evenly filled
    };
    const Case cases[] = {
        {autoBind, 1},
        {autoBind + autoBind + autoBind, 0},
        {QStringLiteral("确定全部解除绑定吗？"), 1},
        {QStringLiteral("确定解除绑定吗？"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        BindingStep step;
        step.kind = BindingStep::Confirm;
        step.title = QStringLiteral("自动绑定");
        step.question = c.question;
        step.mode = kAutoBindMode;
        window.ask(step);
        ASSERT_EQ(window.question(), c.question);

        const QStringList lines = wrappedLines(c.question, label->font(), label->width());
        if (c.lines == 1) {
            EXPECT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
            // The label is at least as wide as the unwrapped text, which proves that the one line
            // really fits.
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(c.question));
        } else {
            ASSERT_GE(lines.size(), 2);
            // The last line carries about as much as the others.
            EXPECT_GE(lines.last().size() * 2, lines.first().size()) << lines.join(QLatin1Char('|')).toStdString();
        }
        // The label is tall enough for its text wrapped at its own width.
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        EXPECT_TRUE(window.rect().contains(label->geometry()));
        // The OK button starts at or below the label's lower edge, so the two do not overlap.
        EXPECT_GE(ok->y(), label->geometry().bottom());
        EXPECT_TRUE(window.rect().contains(ok->geometry()));
        EXPECT_TRUE(window.rect().contains(no->geometry()));
        EXPECT_LE(window.width(), 640);
    }
    // Short questions give the window back its own size.
    EXPECT_EQ(window.size(), QSize(420, 170));
}

}  // namespace
}  // namespace kvm::audio
