#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include "shell/template_page.h"
#include "test_support.h"

namespace kvm {

namespace {

// The expected local-file URL for a path given relative to the folder.
QUrl fileUrl(const test::ProgramFolder& folder, const QString& relative) {
    return QUrl::fromLocalFile(folder.path(relative));
}

}  // namespace

TEST(TemplatePage, WithoutSettingsTheShippedPageOpensAndAMissingOneIsReported) {
    test::ProgramFolder folder;
    QString problem;
    int opened = 0;
    // Counts calls and reports success, so the count shows whether anything was opened.
    const UrlOpener opener = [&](const QUrl&) { return ++opened, true; };

    // Nothing shipped yet: the user hears which page is missing, nothing is opened.
    EXPECT_FALSE(openTemplatePage(folder.path(), opener, &problem));
    EXPECT_EQ(opened, 0);
    // The problem must start with the fixed prefix, name the missing page and contain no English
    // prose.
    EXPECT_TRUE(problem.startsWith(QStringLiteral("模板页面不存在："))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("templates.html")));
    EXPECT_FALSE(test::hasEnglishProse(problem));

    folder.write(kDefaultTemplatePage, "<html></html>");
    QUrl seen;
    // The opener keeps the address it receives and reports success.
    EXPECT_TRUE(openTemplatePage(folder.path(), [&](const QUrl& u) { return seen = u, true; }, &problem));
    EXPECT_EQ(seen, fileUrl(folder, kDefaultTemplatePage));
    // A success clears the problem left by the failed attempt above.
    EXPECT_TRUE(problem.isEmpty());

    // The file the build writes names the same page.
    folder.write(kSettingsFileName, defaultSettingsText().toUtf8());
    // The settings text written by the build resolves to the same shipped page.
    EXPECT_EQ(templatePageUrl(folder.path(), &problem), fileUrl(folder, kDefaultTemplatePage));
}

TEST(TemplatePage, SettingValues) {
    struct Case {
        const char* ini;
        const char* url;      // expected address; "@x" = file x in the program folder
        const char* problem;  // expected start of the problem text
    };
    // Among the cases: a comment line, a section header, CRLF endings and spaces around key and
    // value still work, with ',' and ';' inside the value kept; an upper-case scheme comes out
    // lower-case; whitespace-only counts as empty; a host-less http address, another host in a
    // file address and a folder are all refused.
    const Case cases[] = {
        {"template_page=help/other.html\n", "@help/other.html", nullptr},
        {"; comment\r\n[General]\r\ntemplate_page = https://example.com/mb?a=1,2;b=3 \r\n",
         "https://example.com/mb?a=1,2;b=3", nullptr},
        {"template_page=HTTP://example.com/templates\n", "http://example.com/templates", nullptr},
        {"other=1\n", "@help/templates.html", nullptr},  // no key: the shipped page
        {"template_page=javascript:alert(1)\n", nullptr, "网站模板的地址无法使用：javascript:alert(1)"},
        {"template_page=ftp://example.com/x.html\n", nullptr, "网站模板的地址无法使用："},
        {"template_page=http:templates.html\n", nullptr, "网站模板的地址无法使用："},
        {"template_page=file://otherhost/x.html\n", nullptr, "网站模板的地址无法使用："},
        {"template_page=\n", nullptr, "网站模板的地址没有填写"},
        {"template_page=   \n", nullptr, "网站模板的地址没有填写"},
        {"template_page=help/gone.html\n", nullptr, "模板页面不存在："},
        {"template_page=help\n", nullptr, "模板页面不存在："},  // a folder is no page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        test::ProgramFolder folder;
        folder.write(kDefaultTemplatePage, "<html></html>");
        folder.write(QStringLiteral("help/other.html"), "<html></html>");
        folder.write(kSettingsFileName, c.ini);
        // A non-empty start value shows that every outcome overwrites or clears the problem.
        QString problem = QStringLiteral("old");
        bool called = false;
        const bool ok = openTemplatePage(folder.path(), [&](const QUrl&) { return called = true; }, &problem);
        // A refused or missing page yields an empty URL.
        const QUrl url = templatePageUrl(folder.path(), &problem);
        if (c.url) {
            const QString expected = QString::fromUtf8(c.url);
            // A leading '@' marks a path relative to the program folder.
            EXPECT_EQ(url, expected.startsWith(QLatin1Char('@')) ? fileUrl(folder, expected.mid(1)) : QUrl(expected));
            EXPECT_TRUE(ok && called);
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(url.isEmpty()) << url.toString().toStdString();
            EXPECT_FALSE(ok || called);
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problem))) << problem.toStdString();
        }
    }
}

TEST(TemplatePage, LocalFilesByAbsolutePathOrFileAddressAndLegacyEncodedSettings) {
    test::ProgramFolder folder, elsewhere;
    elsewhere.write(QStringLiteral("模板/页面.html"), "<html></html>");
    const QUrl page = fileUrl(elsewhere, QStringLiteral("模板/页面.html"));
    QString problem;

    // An absolute path and the fully encoded file address of the same page, with Chinese names
    // percent-encoded, must resolve to the same URL.
    folder.write(kSettingsFileName, ("template_page=" + elsewhere.path(QStringLiteral("模板/页面.html")) + "\n").toUtf8());
    EXPECT_EQ(templatePageUrl(folder.path(), &problem), page) << problem.toStdString();
    folder.write(kSettingsFileName, ("template_page=" + page.toString(QUrl::FullyEncoded) + "\n").toUtf8());
    EXPECT_EQ(templatePageUrl(folder.path(), &problem), page) << problem.toStdString();

    // An editor on a Chinese system may save the file in the legacy code page.
    folder.write(QStringLiteral("帮助/模板.html"), "<html></html>");
    // The test stops here if this Qt build has no GB18030 codec.
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    // Both the comment line and the value are GB18030 bytes, and the relative Chinese path must
    // still be found.
    folder.write(kSettingsFileName, gb.encode(QStringLiteral("; 模板页面\ntemplate_page=帮助/模板.html\n")));
    EXPECT_EQ(templatePageUrl(folder.path(), &problem), fileUrl(folder, QStringLiteral("帮助/模板.html")))
        << problem.toStdString();
}

TEST(TemplatePage, APageTheDesktopCannotOpenIsReported) {
    test::ProgramFolder folder;
    folder.write(kSettingsFileName, "template_page=https://example.com/\n");
    QString problem;
    // An opener that reports failure gives a problem naming the address.
    EXPECT_FALSE(openTemplatePage(folder.path(), [](const QUrl&) { return false; }, &problem));
    EXPECT_EQ(problem, QStringLiteral("无法打开模板页面：https://example.com/"));
}

// A desktop whose xdg-open has no browser to start: the button says so
// instead of starting xdg-open to fail unseen.
TEST(TemplatePage, WithoutABrowserTheButtonSaysSo) {
    test::ProgramFolder folder;
    folder.write(kSettingsFileName, "template_page=https://example.com/\n");
    const QString bin = folder.path(QStringLiteral("bin"));
    const QString marker = folder.path(QStringLiteral("xdg-open-ran"));
    folder.write(QStringLiteral("bin/xdg-open"), QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 3\n").arg(marker).toUtf8());
    // This xdg-mime exits 0 without naming a handler, which counts as no browser.
    folder.write(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\nexit 0\n");
    for (const char* name : {"bin/xdg-open", "bin/xdg-mime"})
        QFile::setPermissions(folder.path(QString::fromLatin1(name)), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // PATH and BROWSER are saved and restored before the checks, so the rest of the test run keeps
    // the real environment.
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    qputenv("PATH", bin.toLocal8Bit());
    qunsetenv("BROWSER");
    QString problem;
    // An empty opener leaves the opening to openTemplatePage itself, which is where the browser
    // check runs.
    const bool opened = openTemplatePage(folder.path(), {}, &problem);
    const bool found = webBrowserFound(QUrl(QStringLiteral("https://example.com/")));
    // xdg-mime naming a handler is a browser.
    folder.write(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\necho firefox.desktop\n");
    const bool foundNamed = webBrowserFound(QUrl(QStringLiteral("https://example.com/")));
    qputenv("PATH", path);
    // BROWSER is set back only if it had a value before.
    if (!browser.isEmpty()) qputenv("BROWSER", browser);
    EXPECT_FALSE(opened);
    EXPECT_EQ(problem, QStringLiteral("没有找到可以打开网页的浏览器，无法打开模板页面：https://example.com/"));
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(found);
    EXPECT_TRUE(foundNamed);
}

}  // namespace kvm
