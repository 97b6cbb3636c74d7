#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace kvm {
class Table;
}

namespace kvm::templates {

// One template as the template page shows it.
struct PageCard {
    QString name;      // the description's type, e.g. "柔光渐显"
    QString kind;      // templateKind() of its class
    QString kindClass; // the class itself ("heng", ...), for the badge colour
    QString category;  // the description's category
    QString photos;    // slot count as written in the description
    QString still;     // picture path relative to the page; empty when none could be made
};

inline const QSize kStillSize(320, 180);

// "横照模板", "竖照模板", "横竖通用模板" (in both tables), "高级模板", or
// "未分类模板" for a template the matching never draws.
QString templateKind(const QString& orientationClass);

// Row `row` of the template table as a card; the still is left empty.
PageCard pageCard(const Table& templates, int row);

// The whole page: UTF-8 HTML with its own style, no scripts, nothing fetched.
QString templatesPageHtml(const std::vector<PageCard>& cards);

// A frame around the middle of the movie of template `row`, with made-up
// photos in its slots, scaled to `size`. Works in `workFolder`. A null image
// with `error` set when the movie cannot be expanded or played.
QImage renderStill(const Table& templates, int row, const QString& workFolder, QSize size, QString* error);

}  // namespace kvm::templates
