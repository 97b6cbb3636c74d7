#include "shell/template_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/ini_file.h"
#include "core/text_decoding.h"

namespace kvm {

namespace {

// Lines above the first section header belong to no section for IniFile;
// QSettings files them under [General], so a leading header of that name
// lets both "template_page=..." at the top and under [General] be found.
const QString kGeneral = QStringLiteral("General");
// Tells a missing key (the default page) from one written with no value.
const QString kMissing = QStringLiteral("\u0001");

QString unusable(const QString& value) {
    return QStringLiteral("网站模板的地址无法使用：%1\n（只能是 http:// 或 https:// 开头的网址，或本机的网页文件）").arg(value);
}

QString missingPage(const QString& path) {
    return QStringLiteral("模板页面不存在：%1").arg(QDir::toNativeSeparators(path));
}

QUrl fail(QString* problem, const QString& text) {
    if (problem) *problem = text;
    return QUrl();
}

}  // namespace

QString defaultSettingsText() {
    return QStringLiteral(
               "; Kalvimo2017 的设置\n"
               "; template_page：“网站模板”打开的页面，可以是网址（http:// 或 https:// 开头），\n"
               "; 也可以是文件路径（相对路径从程序文件夹算起）。\n"
               "; template_page: a web address (http/https) or a file path relative to the program folder.\n"
               "%1=%2\n")
        .arg(kTemplatePageKey, kDefaultTemplatePage);
}

QUrl templatePageUrl(const QString& programFolder, QString* problem) {
    if (problem) problem->clear();
    const QDir folder(QDir(programFolder).absolutePath());
    const QString iniPath = folder.filePath(kSettingsFileName);

    QString value = kDefaultTemplatePage;
    if (QFileInfo::exists(iniPath)) {
        QString text;
        if (!readTextFile(iniPath, &text))
            return fail(problem, QStringLiteral("无法读取设置文件：%1").arg(QDir::toNativeSeparators(iniPath)));
        const IniFile ini = IniFile::parse(QLatin1Char('[') + kGeneral + QStringLiteral("]\n") + text);
        const QString set = ini.value(kGeneral, kTemplatePageKey, kMissing);
        if (set != kMissing) value = set.trimmed();
    }
    if (value.isEmpty())
        return fail(problem, QStringLiteral("网站模板的地址没有填写：请在 %1 中为 %2 填写网址或网页文件。")
                                 .arg(QDir::toNativeSeparators(iniPath), kTemplatePageKey));

    // A one-letter "scheme" would be a drive letter, which is a path here.
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]+):"));
    QString path;
    const QRegularExpressionMatch scheme = schemePattern.match(value);
    if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        const QUrl url(value);
        if (name == QLatin1String("http") || name == QLatin1String("https")) {
            if (!url.isValid() || url.host().isEmpty()) return fail(problem, unusable(value));
            return url;
        }
        // Anything else the desktop would hand to some handler (javascript:,
        // mailto:, custom schemes) is not a page we mean to show.
        // A file address naming another host is a network share, not a file here.
        const bool here = url.host().isEmpty() || url.host() == QLatin1String("localhost");
        if (name != QLatin1String("file") || !url.isValid() || !url.isLocalFile() || !here || url.path().isEmpty())
            return fail(problem, unusable(value));
        path = url.path();
    } else {
        path = QDir::cleanPath(folder.absoluteFilePath(value));
    }

    const QFileInfo page(path);
    if (!page.isFile()) return fail(problem, missingPage(path));
    return QUrl::fromLocalFile(page.absoluteFilePath());
}

bool webBrowserFound(const QUrl& url) {
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    // The desktop hands pages to xdg-open, which starts without a browser
    // as well and then fails where nobody sees it.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!mime.isEmpty()) {
        QProcess query;
        const QString type = url.isLocalFile() ? QStringLiteral("text/html") : QStringLiteral("x-scheme-handler/") + url.scheme();
        query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), type});
        if (query.waitForFinished(3000) && !query.readAllStandardOutput().trimmed().isEmpty()) return true;
        if (query.state() != QProcess::NotRunning) {
            query.kill();
            query.waitForFinished(1000);
        }
    }
    // Without a chosen handler xdg-open tries the usual browsers itself.
    for (const char* name : {"x-www-browser", "www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium",
                             "chromium-browser", "google-chrome", "epiphany", "falkon", "konqueror"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty()) return true;
    return false;
}

bool openTemplatePage(const QString& programFolder, const UrlOpener& opener, QString* problem) {
    const QUrl url = templatePageUrl(programFolder, problem);
    if (url.isEmpty()) return false;
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    if (!opener && !webBrowserFound(url)) {
        if (problem) *problem = QStringLiteral("没有找到可以打开网页的浏览器，无法打开模板页面：%1").arg(shown);
        return false;
    }
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened && problem) *problem = QStringLiteral("无法打开模板页面：%1").arg(shown);
    return opened;
}

}  // namespace kvm
