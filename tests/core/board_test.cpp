/*
 * Exercises Board, a set of named text fields with change handlers, keyword checks and integer
 * reading, and Table, a list of rows of text cells. Fields, tables and line lists are reached by
 * name; the tests also set and read fields never passed to define.
 */
#include <gtest/gtest.h>

#include "core/board.h"

namespace kvm {

// setText with the text the field already holds runs no handler; the writes a, a, b, a therefore
// give three calls, not four.
TEST(Board, ChangeHandlerRunsOnlyWhenTheTextChanges) {
    Board b(QStringLiteral("TForm1"));
    b.define(QStringLiteral("Edit_chakankongjian_shiyong_2"), QString());
    QStringList seen;
    b.onChange(QStringLiteral("Edit_chakankongjian_shiyong_2"), [&](const QString& t) { seen << t; });
    b.setText(QStringLiteral("Edit_chakankongjian_shiyong_2"), QStringLiteral("a"));
    b.setText(QStringLiteral("Edit_chakankongjian_shiyong_2"), QStringLiteral("a"));
    b.setText(QStringLiteral("Edit_chakankongjian_shiyong_2"), QStringLiteral("b"));
    b.setText(QStringLiteral("Edit_chakankongjian_shiyong_2"), QStringLiteral("a"));
    EXPECT_EQ(seen, (QStringList{"a", "b", "a"}));
}

// The handler runs after the new text is stored and may call setText on another field from inside
// itself.
TEST(Board, HandlerSeesTheNewTextAndMayWriteOtherFields) {
    Board b(QStringLiteral("TForm1"));
    b.onChange(QStringLiteral("Edit_ksc_gundong"), [&](const QString& t) {
        EXPECT_EQ(b.text(QStringLiteral("Edit_ksc_gundong")), t);
        b.setText(QStringLiteral("Edit_other"), t + QStringLiteral("!"));
    });
    b.setText(QStringLiteral("Edit_ksc_gundong"), QStringLiteral("x"));
    EXPECT_EQ(b.text(QStringLiteral("Edit_other")), QStringLiteral("x!"));
}

// A field whose text equals its own name matches none of the listed keywords.
TEST(Board, DesignPlaceholderMatchesNoKeyword) {
    Board b(QStringLiteral("TForm1"));
    b.define(QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo"), QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo"));
    for (const char* k : {"wu", "kai", "guan", "True", "False", ""})
        EXPECT_FALSE(b.is(QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo"), QString::fromLatin1(k))) << k;
    // Edit_flag was never given text, so it reads empty, and empty matches no keyword.
    EXPECT_FALSE(b.is(QStringLiteral("Edit_flag"), QStringLiteral("Wu")));  // empty is not a keyword either
}

// number trims surrounding spaces and accepts a leading sign. It throws NotANumber for empty text,
// fractions, trailing letters, hex, a lone sign, and 99999999999, which is beyond the int range.
TEST(Board, NumberReadsDecimalTextAndRejectsAnythingElse) {
    Board b(QStringLiteral("TForm1"));
    const std::pair<const char*, int> good[] = {{"0", 0}, {"42", 42}, {"-7", -7}, {" 12 ", 12}, {"+3", 3}};
    for (const auto& [text, value] : good) {
        b.setText(QStringLiteral("n"), QString::fromLatin1(text));
        EXPECT_EQ(b.number(QStringLiteral("n")), value) << text;
    }
    for (const char* text : {"", "abc", "1.5", "12a", "0x10", "-", "99999999999"}) {
        b.setText(QStringLiteral("n"), QString::fromLatin1(text));
        EXPECT_THROW(b.number(QStringLiteral("n")), NotANumber) << text;
    }
}

// insertRow(1) places b between a and c. A cell past a row's end reads empty, but a row past count
// throws out_of_range. setCell past the end grows row 0 to index+1, here 5 cells.
TEST(Table, RowsAndCellsByPosition) {
    Table t;
    t.addRow({"a", "1"});
    t.addRow({"c", "3"});
    t.insertRow(1, {"b", "2"});
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.cell(1, 0), QStringLiteral("b"));
    EXPECT_EQ(t.cell(2, 1), QStringLiteral("3"));
    EXPECT_EQ(t.cell(0, 9), QString());  // a missing cell reads empty
    t.setCell(0, 4, QStringLiteral("far"));
    EXPECT_EQ(t.row(0).size(), 5);
    EXPECT_EQ(t.cell(0, 4), QStringLiteral("far"));
    t.deleteRow(0);
    EXPECT_EQ(t.cell(0, 0), QStringLiteral("b"));
    EXPECT_THROW(t.cell(5, 0), std::out_of_range);
    EXPECT_THROW(t.deleteRow(2), std::out_of_range);
    int changes = 0;
    t.onChanged = [&] { ++changes; };
    // After deleteRow(0), row 0 is b,2, so writing "2" changes nothing; only clear fires
    // onChanged, giving 1.
    t.setCell(0, 1, QStringLiteral("2"));  // same text: no change
    t.clear();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(t.count(), 0);
}

// findTable returns nullptr until table() first creates the table by that name; lines likewise
// returns a list that keeps what is appended.
TEST(Board, TablesAndLinesLiveByName) {
    Board b(QStringLiteral("TForm1"));
    EXPECT_EQ(b.findTable(QStringLiteral("ListView_x")), nullptr);
    b.table(QStringLiteral("ListView_x")).addRow({"r"});
    EXPECT_EQ(b.findTable(QStringLiteral("ListView_x"))->count(), 1);
    b.lines(QStringLiteral("ListBox_y")) << QStringLiteral("line");
    EXPECT_EQ(b.lines(QStringLiteral("ListBox_y")).size(), 1);
}

}  // namespace kvm
