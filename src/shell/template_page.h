#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace kvm {

// The page behind "网站模板". Its address is the one setting the program
// keeps beside itself, in kalvimo.ini: `template_page` is a web address
// (http or https) or a file path, relative paths counting from the program
// folder. Without the file or the key the page shipped in the program folder
// is opened, so the button works without a network.
inline const QString kSettingsFileName = QStringLiteral("kalvimo.ini");
inline const QString kTemplatePageKey = QStringLiteral("template_page");
inline const QString kDefaultTemplatePage = QStringLiteral("help/templates.html");

// The text of the kalvimo.ini the build puts into the program folder.
QString defaultSettingsText();

// The address to open, or an empty URL with `problem` set to a message for
// the user when the page is missing or the value cannot be used.
QUrl templatePageUrl(const QString& programFolder, QString* problem);

using UrlOpener = std::function<bool(const QUrl&)>;

// Whether the desktop has a browser to hand `url` to: one set in $BROWSER,
// the handler xdg-mime names for its kind, or a usual browser xdg-open
// would try.
bool webBrowserFound(const QUrl& url);

// What the button does: opens the page with `opener` (the desktop's own
// handler when empty, after making sure it has a browser). False with
// `problem` set when there is nothing to open, no browser or the opener
// refused; the opener is not called for an unusable setting.
bool openTemplatePage(const QString& programFolder, const UrlOpener& opener = {}, QString* problem = nullptr);

}  // namespace kvm
