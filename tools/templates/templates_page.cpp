/*
 * Builds an HTML page that lists the installed templates, and renders one still image per
 * template. pageCard reads a table row into the fields a card shows. templatesPageHtml writes a
 * single page with inline CSS, a count by kind and one card per entry, using whatever still path
 * each card holds. renderStill lays a row's movie and sample photos out in a work folder in the
 * same arrangement as an album's template folders, then plays the movie to its middle frame.
 */
#include "templates_page.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "core/board.h"
#include "templates/template_player.h"
#include "sample_pictures.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"

namespace kvm::templates {

using namespace kvm::library;

namespace {

// The kind-* classes match the orientation class values; the class kind-none has no rule, so those
// cards keep the grey .kind background.
const char* const kStyle = R"css(
  * { box-sizing: border-box; }
  body { margin: 0; background: #f2efe9; color: #2d2a26;
         font-family: "Noto Sans CJK SC", "WenQuanYi Zen Hei", "Microsoft YaHei", sans-serif; }
  header { background: #35546f; color: #fff; padding: 22px 32px 18px; }
  h1 { margin: 0; font-size: 26px; font-weight: 600; letter-spacing: 1px; }
  header p { margin: 8px 0 0; font-size: 15px; color: #dce6ee; }
  main { display: grid; grid-template-columns: repeat(auto-fill, 320px); gap: 22px;
         justify-content: center; padding: 26px 20px; }
  .card { margin: 0; background: #fff; border-radius: 8px; overflow: hidden;
          box-shadow: 0 1px 4px rgba(0, 0, 0, 0.16); }
  .card img, .card .none { display: block; width: 320px; height: 180px; background: #1c1c1c; }
  .card .none { color: #999; text-align: center; line-height: 180px; font-size: 14px; }
  .card figcaption { padding: 10px 14px 14px; }
  .card h2 { margin: 0 0 6px; font-size: 18px; font-weight: 600; }
  .card p { margin: 4px 0 0; font-size: 14px; color: #5a554e; }
  .kind { display: inline-block; padding: 1px 8px; border-radius: 10px; font-size: 13px;
          color: #fff; background: #8a8a8a; }
  .kind-heng { background: #3f7fb5; }
  .kind-shu { background: #b5673f; }
  .kind-shuheng { background: #5b9a55; }
  .kind-gaojimoban { background: #7d5ba6; }
  footer { padding: 0 32px 28px; font-size: 13px; color: #7a746b; text-align: center; }
)css";

QString esc(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

// Any class not listed, including an empty one, gets the unclassified label.
QString templateKind(const QString& orientationClass) {
    if (orientationClass == QLatin1String("heng")) return QStringLiteral("横照模板");
    if (orientationClass == QLatin1String("shu")) return QStringLiteral("竖照模板");
    if (orientationClass == QLatin1String("shuheng")) return QStringLiteral("横竖通用模板");
    if (orientationClass == QLatin1String("gaojimoban")) return QStringLiteral("高级模板");
    return QStringLiteral("未分类模板");
}

PageCard pageCard(const Table& templates, int row) {
    PageCard card;
    card.name = templates.cell(row, kColType).trimmed();
    // A description without a type still needs a name a person can tell apart.
    if (card.name.isEmpty()) card.name = QFileInfo(templates.cell(row, kColMoviePath)).completeBaseName();
    card.kindClass = templates.cell(row, kColClass);
    card.kind = templateKind(card.kindClass);
    card.category = templates.cell(row, kColCategory).trimmed();
    card.photos = templates.cell(row, kColSlotCount).trimmed();
    return card;
}

QString templatesPageHtml(const std::vector<PageCard>& cards) {
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<title>Kalvimo2017 模板</title>\n<style>");
    html += QString::fromUtf8(kStyle);
    html += QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>Kalvimo2017 模板</h1>\n");

    QStringList counts;
    // Cards are grouped by label, not by class, so every unknown class counts in the "" bucket.
    // For example, classes heng, heng and foo give 2 horizontal and 1 unclassified; empty buckets
    // are left out.
    for (const char* cls : {"heng", "shu", "shuheng", "gaojimoban", ""}) {
        const auto n = std::count_if(cards.begin(), cards.end(),
                                     [&](const PageCard& c) { return templateKind(c.kindClass) == templateKind(QString::fromLatin1(cls)); });
        if (n > 0) counts << QStringLiteral("%1 %2 个").arg(templateKind(QString::fromLatin1(cls))).arg(n);
    }
    html += QStringLiteral("<p>已安装 %1 个模板").arg(cards.size());
    if (!counts.isEmpty()) html += QStringLiteral("：") + counts.join(QStringLiteral("，"));
    html += QStringLiteral("。</p>\n</header>\n<main>\n");

    for (const PageCard& c : cards) {
        html += QStringLiteral("<figure class=\"card\">\n");
        // A card with no still shows a placeholder box instead of an image.
        if (c.still.isEmpty())
            html += QStringLiteral("<div class=\"none\">暂无预览</div>\n");
        else
            html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\">\n")
                        .arg(esc(c.still))
                        .arg(kStillSize.width())
                        .arg(kStillSize.height())
                        .arg(esc(c.name));
        html += QStringLiteral("<figcaption>\n<h2>%1</h2>\n").arg(esc(c.name));
        QString kindClass = c.kindClass;
        // An unrecognised class is replaced by "none", so raw table text never becomes a CSS class
        // name.
        if (templateKind(kindClass) == templateKind(QString())) kindClass = QStringLiteral("none");
        html += QStringLiteral("<p><span class=\"kind kind-%1\">%2</span></p>\n").arg(esc(kindClass), esc(c.kind));
        html += QStringLiteral("<p>相片数量：%1</p>\n").arg(esc(c.photos));
        if (!c.category.isEmpty()) html += QStringLiteral("<p>分类：%1</p>\n").arg(esc(c.category));
        html += QStringLiteral("</figcaption>\n</figure>\n");
    }
    html += QStringLiteral("</main>\n<footer>静帧取自每个模板动画的中间，相框里是示例相片。"
                           "模板放在程序文件夹的 smxcwjj/wj_0_or_2 下。</footer>\n</body>\n</html>\n");
    return html;
}

// On any failure this returns a null QImage; error is filled only when the pointer is non-null.
QImage renderStill(const Table& templates, int row, const QString& workFolder, QSize size, QString* error) {
    // The movie names its starting picture two folders up, as in an album's
    // template folders.
    const QString pic = workFolder + QStringLiteral("/tp_wjj/pic");
    const QString folder = workFolder + QStringLiteral("/tp_wjj/tp_wjj/tp_wjj_%1").arg(row + 1);
    QDir().mkpath(pic);
    QDir().mkpath(folder);
    // The starting picture is written only once per work folder and reused by later rows.
    if (!QFileInfo::exists(pic + QStringLiteral("/picture_0.rar")))
        samplePhoto(QSize(1920, 1080), 99).save(pic + QStringLiteral("/picture_0.rar"), "JPG", 90);

    const QString movie = folder + QStringLiteral("/w_j_%1.rar").arg(row + 1);
    if (!package::expandFile(templates.cell(row, kColMoviePath), movie,
                             package::kTemplateDepth, error))
        return QImage();
    const QStringList widths = slotItems(templates.cell(row, kColWidths));
    const QStringList heights = slotItems(templates.cell(row, kColHeights));
    const QStringList orient = slotItems(templates.cell(row, kColOrientations));
    for (int k = 0; k < widths.size(); ++k) {
        // A missing height reads as 0, which makes the size empty, so the slot is treated as
        // whole-frame.
        QSize s(widths[k].toInt(), heights.value(k).toInt());
        // Whole-frame slots get what the crop makes of a typical photo.
        if (s.isEmpty()) s = orient.value(k) == QLatin1String("shu") ? QSize(1080, 1080) : QSize(1920, 1080);
        // The seed row × 3 + k + 1 gives each slot its own picture, e.g. row 1, slot 1 gets 5.
        samplePhoto(s, row * 3 + k + 1).save(folder + QStringLiteral("/picture_%1.rar").arg(k + 1), "JPG", 90);
    }

    // Drawn at twice the size and scaled down, so thin lines stay smooth.
    TemplatePlayer player(size * 2);
    if (!player.setMovie(movie) || !waitForPictures(player, 10000)) {
        if (error) *error = player.error().isEmpty() ? QStringLiteral("pictures of %1 not ready").arg(movie) : player.error();
        return QImage();
    }
    player.setVariable(QStringLiteral("xc_alpha"), QStringLiteral("0"));
    // Example: a 150-frame movie is shown at frame 75.
    player.setFrameNum(player.totalFrames() / 2);
    QImage still(size * 2, QImage::Format_RGB32);
    // Black shows through wherever the frame is transparent.
    still.fill(Qt::black);
    QPainter p(&still);
    p.drawImage(0, 0, player.frame());
    p.end();
    // Only this row's folder is removed; the shared pic folder stays for the next row.
    QDir(folder).removeRecursively();
    // IgnoreAspectRatio gives exactly `size`, which is half of the rendered image in each
    // direction.
    return still.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace kvm::templates
