/*
 * Holds the rules for picture-effect rows shared by the editor and other callers. It builds and
 * checks the six-cell rows of the effect table from editor or batch input, and keeps the visible
 * list in step with that table. stepRow() moves a row between waiting and running against the
 * clock text and counts its frames. The frame functions find an effect's PNG files and decode one
 * into an EffectFrame with its offset, scale and drawn parts. drawEffectFrame() then draws only
 * those parts, smoothly magnified when the frame was stored smaller.
 */
#include "effects/picture_effect_rows.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

#include "album/clock_text.h"
#include "core/board.h"
#include "core/work_paths.h"
#include "effects/effect_frame_format.h"

namespace kvm::effects::picture {

namespace {

const QString kNoEnd = QStringLiteral("暂无");

// An unreadable frame count, or one outside 1 … 100000, falls back to kFrameCount (120).
int frameCountOf(const Table& effects, int row) {
    long long n = 0;
    return parseDecimal(effects.cell(row, column::kFrames), &n) && n > 0 && n <= 100000 ? int(n) : kFrameCount;
}

}  // namespace

QStringList effectTableCaptions() {
    return {QStringLiteral("帧数"), QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("启动"),
            QStringLiteral("图片装饰特效"), QStringLiteral("顺序号")};
}

QStringList visibleListCaptions() {
    return {QStringLiteral("序号"), QStringLiteral("帧数"), QStringLiteral("开始时间"), QStringLiteral("画面特效名称")};
}

QStringList effectDescriptions() {
    return {QStringLiteral("漏光：暖色光晕沿画面边缘流动"), QStringLiteral("光斑：虚化的大光点缓缓上浮"),
            QStringLiteral("阳光：光线从左上角斜照进来"),   QStringLiteral("老电影：暗角闪烁，划痕与灰尘"),
            QStringLiteral("镜头光晕：太阳掠过画面上方"),   QStringLiteral("爱心：一颗颗爱心飘浮上升"),
            QStringLiteral("花瓣：花瓣随风飘落"),           QStringLiteral("雪花：雪花纷纷飘落"),
            QStringLiteral("星光：点点星光闪烁"),           QStringLiteral("气泡：透明气泡摇摆上升")};
}

QStringList effectNames() {
    QStringList names;
    // The name carries k from 1 to 10 while the stored number is k - 1. Names 1 to 5 use one
    // prefix and 6 to 10 another.
    for (int k = 1; k <= kEffectCount; ++k)
        names << (k <= 5 ? QStringLiteral("画面特效%1") : QStringLiteral("粒子特效%1")).arg(k);
    return names;
}

QString effectFolder(int number) {
    // The folder's last component is the stored number plus one, so number 0 is folder …_1.
    return QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/wj_x_g_c_l_%1").arg(number + 1);
}

int installedEffectFolders(const WorkPaths& paths) {
    int found = 0;
    // The folders are looked for in turn, as far as they go without a gap;
    // a cap keeps a strange tree from making this endless.
    while (found < 1000 && QFileInfo(paths.path(effectFolder(found))).isDir()) ++found;
    return found;
}

QStringList offeredEffectNames(const WorkPaths& paths) {
    // Only the first folder is needed for all ten names to be offered.
    return installedEffectFolders(paths) > 0 ? effectNames() : QStringList();
}

// Checks run in a fixed order and the first failure is returned: nothing installed, minute,
// second, effect.
QString pictureEffectProblem(const PictureEffectInput& input) {
    if (!input.namesOffered) return QStringLiteral("先安装画面特效！没有找到画面特效文件。");
    if (input.minute < 0 || input.minute > 59) return QStringLiteral("(特效出现时间)分钟不能为空！");
    if (input.second < 0 || input.second > 59) return QStringLiteral("(特效出现时间)秒数不能为空！");
    if (input.effect < 0 || input.effect >= kEffectCount) return QStringLiteral("(画面特效)不能为空！");
    return {};
}

QStringList pictureEffectRow(const PictureEffectInput& input) {
    // Example: minute 3, second 7, effect 7 gives "120", "03:07", the no-end text, waiting, the
    // eighth name and "7".
    return {QString::number(kFrameCount),
            audio::twoDigits(input.minute) + QLatin1Char(':') + audio::twoDigits(input.second),
            kNoEnd,
            kWaiting,
            effectNames().value(input.effect),
            QString::number(input.effect)};
}

bool addPictureEffect(Table& effects, const PictureEffectInput& input, QString* problem) {
    const QString why = pictureEffectProblem(input);
    // The message is written even when empty, so a caller's earlier text does not stay behind.
    if (problem) *problem = why;
    if (!why.isEmpty()) return false;
    effects.addRow(pictureEffectRow(input));
    return true;
}

std::optional<PictureEffectInput> parsePictureEffectOption(const QString& value, QString* why) {
    // The last '@' splits name from time, so anything before it belongs to the name.
    const int at = value.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        *why = QStringLiteral("应为“特效名@分:秒”");
        return std::nullopt;
    }
    const QString name = value.left(at).trimmed();
    const QString time = value.mid(at + 1).trimmed();
    PictureEffectInput input;
    // Example: "粒子特效8@01:30" gives effect 7, minute 1 and second 30. namesOffered keeps its
    // default true.
    input.effect = int(effectNames().indexOf(name));
    if (input.effect < 0) {
        *why = QStringLiteral("没有名为“%1”的画面特效，可选：%2").arg(name, effectNames().join(QStringLiteral("、")));
        return std::nullopt;
    }
    // Both fields need exactly two digits from 00 to 59, so "1:30" and "60:00" are refused.
    static const QRegularExpression clock(QStringLiteral("^([0-5][0-9]):([0-5][0-9])$"));
    const QRegularExpressionMatch m = clock.match(time);
    if (!m.hasMatch()) {
        *why = QStringLiteral("出现时间“%1”不是“分:秒”（分和秒都在 00 到 59 之间）").arg(time);
        return std::nullopt;
    }
    input.minute = m.captured(1).toInt();
    input.second = m.captured(2).toInt();
    return input;
}

QStringList visibleRow(const Table& effects, int row) {
    // The first cell numbers rows from 1; the stored number comes last, as the cell refreshList()
    // hides.
    return {QString::number(row + 1), effects.cell(row, column::kFrames), effects.cell(row, column::kStart),
            effects.cell(row, column::kName), effects.cell(row, column::kNumber)};
}

void rebuildVisibleList(const Table& effects, Table& list) {
    list.clear();
    for (int r = 0; r < effects.count(); ++r) list.addRow(visibleRow(effects, r));
}

void deleteRows(Table& effects, Table& list, std::vector<int> rows) {
    // The row numbers are sorted and duplicates dropped. Deleting from the highest down keeps
    // lower row numbers valid: {3, 1, 3} deletes row 3, then row 1.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0) continue;
        // Each table is checked on its own, so a row beyond one table's count is still deleted
        // from the other.
        if (*it < list.count()) list.deleteRow(*it);
        if (*it < effects.count()) effects.deleteRow(*it);
    }
    for (int r = 0; r < list.count(); ++r) list.setCell(r, 0, QString::number(r + 1));
}

void copyEffects(const Table& from, Table& to) {
    to.clear();
    for (int r = 0; r < from.count(); ++r) {
        QStringList cells = from.row(r);
        while (cells.size() < column::kCount) cells << QString();
        cells[column::kState] = kWaiting;
        to.addRow(cells);
    }
}

bool sameEffects(const Table& from, const Table& to) {
    if (from.count() != to.count()) return false;
    for (int r = 0; r < from.count(); ++r) {
        // Pads and resets the state the same way copyEffects() does; a target row with extra cells
        // counts as different.
        QStringList cells = from.row(r);
        while (cells.size() < column::kCount) cells << QString();
        cells[column::kState] = kWaiting;
        if (cells != to.row(r)) return false;
    }
    return true;
}

StepResult stepRow(Table& effects, int row, const QString& clock, int& counter) {
    StepResult result;
    const bool running = effects.cell(row, column::kState) == kRunning;
    // The end comes one step after the last frame was given out, so the
    // last frame is seen like every other: all frames of the count show.
    if (running && counter >= frameCountOf(effects, row)) {
        // A finished row returns at once as waiting, so it cannot restart in the same step even if
        // its start still matches the clock.
        effects.setCell(row, column::kState, kWaiting);
        counter = 0;
        result.finished = true;
        return result;
    }
    // A row starts only when the clock text equals its start cell exactly, as in "03:07".
    if (!running && effects.cell(row, column::kStart) == clock) {
        effects.setCell(row, column::kState, kRunning);
        counter = 0;
        result.started = true;
    }
    // Example with 120 frames: the starting step shows frame 1, the 120th running step shows frame
    // 120, and the next step finishes with frame 0.
    if (effects.cell(row, column::kState) == kRunning) result.frame = ++counter;
    return result;
}

QString previewFramePath(const WorkPaths& paths, int number, int frame) {
    return paths.path(effectFolder(number) + QLatin1Char('/') + QString::number(frame), 6);
}

QString productionFramePath(const WorkPaths& paths, int number, int frame) {
    return paths.path(effectFolder(number) + QStringLiteral("/2_") + QString::number(frame), 6);
}

EffectFrame readEffectFrame(const QString& path) {
    EffectFrame frame;
    // A missing file or an image that does not decode gives a frame with a null image, which
    // callers skip.
    if (!QFileInfo(path).isFile()) return frame;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return frame;
    frame.at = image.offset();
    bool ok = false;
    const int scale = image.text(QLatin1String(kFrameScaleKey)).toInt(&ok);
    // A frame without the key, or with a value we cannot honour, is shown
    // at its stored size, as any plain PNG would be.
    if (ok && scale >= 1 && scale <= kMaxFrameScale) frame.scale = scale;
    frame.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The placement is kept only in at, and the image's own offset is cleared.
    frame.image.setOffset(QPoint());
    // Parts are found in blocks of 16 stored pixels.
    frame.parts = drawnParts(frame.image, 16);
    return frame;
}

std::vector<QRect> drawnParts(const QImage& premultiplied, int tile) {
    std::vector<QRect> parts;
    // For any other format, or a tile below 1, the whole image is one part; a null image has none.
    if (premultiplied.format() != QImage::Format_ARGB32_Premultiplied || tile < 1) {
        if (!premultiplied.isNull()) parts.push_back(premultiplied.rect());
        return parts;
    }
    const int width = premultiplied.width(), height = premultiplied.height();
    // Columns round up: width 40 with tile 16 gives 3 block columns, the last one cut at the edge.
    const int columns = (width + tile - 1) / tile;
    std::vector<char> drawn(size_t(std::max(columns, 0)));
    for (int top = 0; top < height; top += tile) {
        const int bottom = std::min(height, top + tile);
        std::fill(drawn.begin(), drawn.end(), 0);
        // A block next to a drawn pixel counts too: magnified smoothly, a
        // pixel spreads half a stored pixel beyond its own place.
        for (int y = std::max(0, top - 1); y < std::min(height, bottom + 1); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
            // Premultiplied: a pixel draws nothing exactly when it is zero.
            for (int x = 0; x < width; ++x) {
                if (!row[x]) continue;
                drawn[size_t(std::max(0, x - 1) / tile)] = 1;
                drawn[size_t(x / tile)] = 1;
                // Example with tile 16: a pixel at x = 16 marks block 0 (through x - 1 = 15) and
                // block 1.
                drawn[size_t(std::min(width - 1, x + 1) / tile)] = 1;
            }
        }
        // Runs of marked blocks join into one rectangle per run; block rows are never merged
        // vertically.
        for (int c = 0; c < columns;) {
            if (!drawn[size_t(c)]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && drawn[size_t(c)]) ++c;
            // Example: width 40 with blocks 1 and 2 marked gives x from 16 to 39, cut at the
            // image's last column.
            parts.emplace_back(QPoint(first * tile, top), QPoint(std::min(width, c * tile) - 1, bottom - 1));
        }
    }
    return parts;
}

void drawEffectFrame(QPainter& painter, const EffectFrame& frame) {
    if (frame.image.isNull()) return;
    const int s = frame.scale;
    if (s == 1) {
        // Unscaled parts are copied pixel for pixel to the same place relative to the frame's
        // offset.
        for (const QRect& part : frame.parts) painter.drawImage(frame.at + part.topLeft(), frame.image, part);
        return;
    }
    // Save and restore keep the render hint and the clips set below from reaching the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (painter.hasClipping()) {
        // The parts are clipped one by one; under a clip of the caller's
        // the frame is drawn whole instead.
        painter.drawImage(frame.area(), frame.image);
        painter.restore();
        return;
    }
    for (const QRect& part : frame.parts) {
        // Smooth magnification blends each shown pixel from its stored
        // neighbours; a part drawn with stored pixels to spare around it
        // and clipped to its own place shows exactly what the whole frame
        // drawn at once would there.
        const QRect source = part.adjusted(-2, -2, 2, 2).intersected(frame.image.rect());
        // Example with scale 2, offset (10, 20) and part (16, 0, 16 x 16): the clip is (42, 20, 32
        // x 32). The source grows by 2 and is cut to the image, giving (14, 0, 20 x 18). That
        // source is drawn to (38, 20, 40 x 36).
        painter.setClipRect(QRect(frame.at + part.topLeft() * s, part.size() * s));
        painter.drawImage(QRect(frame.at + source.topLeft() * s, source.size() * s), frame.image, source);
    }
    painter.restore();
}

}  // namespace kvm::effects::picture
