/*
 * Checks the HTML page that lists the templates. The first test reads the page the build placed in
 * the program folder and compares it with the template table that library::load fills from that
 * same folder, card by card and still by still. It also checks that the settings file points at
 * the page. The second test builds a two-row table by hand, then checks what templates::pageCard
 * derives from each row and how templates::templatesPageHtml escapes names and handles a card
 * without a still.
 */
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/text_decoding.h"
#include "core/work_paths.h"
#include "shell/template_page.h"
#include "templates/template_library.h"
#include "templates_page.h"
#include "test_support.h"

namespace kvm {

using namespace library;

// The page the build puts beside the program shows every installed template.
TEST(TemplatesPage, BuiltPageHasACardAndAStillForEveryTemplate) {
    // builtProgramDir is fixed when the build is configured, so this test needs a build that has
    // already written the page and its stills.
    const QDir program(kvm::test::builtProgramDir());
    const QString pagePath = program.filePath(kDefaultTemplatePage);
    QString html;
    ASSERT_TRUE(readTextFile(pagePath, &html)) << pagePath.toStdString();

    Board main(QStringLiteral("TForm1"));
    load(main, WorkPaths(program.absolutePath()));
    const Table& table = main.table(kTemplateTable);
    // With an empty table every later count comparison would pass on a page with no cards, so the
    // test stops here instead.
    ASSERT_GT(table.count(), 0);

    EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"zh-CN\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Kalvimo2017 模板</title>")));
    EXPECT_EQ(html.count(QStringLiteral("<figure class=\"card\">")), table.count());
    // Self-contained: nothing to run and nothing fetched from elsewhere.
    EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    // This is a plain substring check, so https, a link, a stylesheet URL or the word in ordinary
    // text all fail it alike.
    EXPECT_FALSE(html.contains(QStringLiteral("http"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("@import"), Qt::CaseInsensitive));

    // Every template's name, in table order, each with its photo count.
    qsizetype at = 0;
    // at only moves forward, so each heading must appear after the previous template's heading; a
    // page in another order fails the assert for the first name it cannot find further on.
    for (int r = 0; r < table.count(); ++r) {
        const QString name = QStringLiteral("<h2>%1</h2>").arg(table.cell(r, kColType).toHtmlEscaped());
        at = html.indexOf(name, at);
        ASSERT_GE(at, 0) << name.toStdString();
        const qsizetype end = html.indexOf(QStringLiteral("</figure>"), at);
        // The slice runs from this card's heading to its closing tag, so the count and the kind
        // must sit in this card and not just anywhere on the page.
        const QString card = html.mid(at, end - at);
        EXPECT_TRUE(card.contains(QStringLiteral("相片数量：%1").arg(table.cell(r, kColSlotCount)))) << card.toStdString();
        EXPECT_TRUE(card.contains(templates::templateKind(table.cell(r, kColClass)))) << card.toStdString();
    }

    static const QRegularExpression src(QStringLiteral("<img src=\"([^\"]+)\""));
    int stills = 0;
    for (auto it = src.globalMatch(html); it.hasNext(); ++stills) {
        // Each src is resolved against the page's own folder, so stills must be referenced
        // relative to the page. Each one must decode as JPEG at templates::kStillSize, and there
        // must be one per table row.
        const QString still = QFileInfo(pagePath).dir().filePath(it.next().captured(1));
        QImageReader reader(still);
        EXPECT_EQ(reader.format(), "jpeg") << still.toStdString();
        EXPECT_EQ(reader.size(), templates::kStillSize) << still.toStdString();
    }
    EXPECT_EQ(stills, table.count());

    // The build leaves a settings file that names this page.
    QString problem;
    // On a mismatch the problem text that templatePageUrl filled is printed with the failure.
    EXPECT_EQ(templatePageUrl(program.absolutePath(), &problem), QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath()))
        << problem.toStdString();
}

TEST(TemplatesPage, CardsShowTheirKindAndEscapeDescriptionText) {
    Table table;
    auto row = [&](const QString& type, const QString& cls, const QString& movie) {
        // Sizing the row to kTemplateTableFrameColumn + 1 means every column the page code reads
        // exists; the columns not set here stay empty.
        QStringList cells(kTemplateTableFrameColumn + 1);
        cells[kColType] = type;
        cells[kColSlotCount] = QStringLiteral("2");
        cells[kColClass] = cls;
        cells[kColMoviePath] = movie;
        table.addRow(cells);
    };
    row(QStringLiteral("<b>A&B</b>"), QStringLiteral("heng"), QStringLiteral("/x/mb_001.rar"));
    // The empty type makes the card fall back to the movie file's name. The expected mb_002 shows
    // that both the folder and the upper-case extension are dropped.
    row(QString(), QStringLiteral("gaojimoban"), QStringLiteral("/x/sub/mb_002.RAR"));

    std::vector<templates::PageCard> cards{templates::pageCard(table, 0), templates::pageCard(table, 1)};
    EXPECT_EQ(cards[0].kind, QStringLiteral("横照模板"));
    EXPECT_EQ(cards[1].kind, QStringLiteral("高级模板"));
    EXPECT_EQ(cards[1].name, QStringLiteral("mb_002"));  // no type: the movie's name
    // Only card 0 gets a still, so the page must hold exactly one img element and one no-preview
    // placeholder, for card 1.
    cards[0].still = QStringLiteral("templates/001.jpg");
    const QString html = templates::templatesPageHtml(cards);
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>&lt;b&gt;A&amp;B&lt;/b&gt;</h2>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>A")));
    EXPECT_EQ(html.count(QStringLiteral("<img ")), 1);
    EXPECT_EQ(html.count(QStringLiteral("暂无预览")), 1);
    // The summary counts cards per kind: two cards in total, one of each kind here.
    EXPECT_TRUE(html.contains(QStringLiteral("已安装 2 个模板：横照模板 1 个，高级模板 1 个")));
}

}  // namespace kvm
