/*
 * Defines the layout of the text-effect table and converts between it, editor input and the
 * nine-column list shown to the user. textEffectProblem() checks the input before textEffectRow()
 * builds the fifteen cells, so addTextEffect() appends only rows that passed. visibleRow() derives
 * each list row from an effect row and adds the colour number as a tenth cell. copyEffects() and
 * sameEffects() normalise rows the same way, padding to column::kCount and setting the state to
 * kWaiting, so a copied table compares equal to its source.
 */
#include "effects/text_effect_rows.h"

#include "album/clock_text.h"
#include "album/named_colours.h"
#include "core/board.h"
#include "effects/text_motion.h"

namespace kvm::effects {

QStringList effectTableCaptions() {
    return {QStringLiteral("文字"),       QStringLiteral("开始时间"),     QStringLiteral("结束时间"),
            QStringLiteral("启动"),       QStringLiteral("文字装饰特效"), QStringLiteral("x_zhi"),
            QStringLiteral("y_zhi"),      QStringLiteral("文字特效名称"), QStringLiteral("字体颜色"),
            QStringLiteral("字体名称"),   QStringLiteral("字体大小"),     QStringLiteral("粗体"),
            QStringLiteral("斜体"),       QStringLiteral("下划线"),       QStringLiteral("字体颜色(数字)")};
}

QStringList visibleListCaptions() {
    return {QStringLiteral("文字内容"), QStringLiteral("开始时间"), QStringLiteral("文字特效名称"),
            QStringLiteral("字体颜色"), QStringLiteral("字体名称"), QStringLiteral("字体大小"),
            QStringLiteral("粗体字型"), QStringLiteral("斜体字型"), QStringLiteral("下划线字型")};
}

// The last two fields come from integer halves of the panel size: a 513 x 289 panel gives 256 and
// 144. The diagonal motions get 0 for both.
std::vector<CatalogueRow> motionCatalogue(int panelWidth, int panelHeight) {
    const int halfWidth = panelWidth / 2, halfHeight = panelHeight / 2;
    return {
        {QStringLiteral("左上向右下"), motionCode(Motion::DownRight), 0, 0},
        {QStringLiteral("从左向右"), motionCode(Motion::LeftToRight), 0, halfWidth},
        {QStringLiteral("从上向下"), motionCode(Motion::TopToBottom), halfHeight, 0},
        {QStringLiteral("从右向左"), motionCode(Motion::RightToLeft), 0, halfWidth},
        {QStringLiteral("从左下到右上"), motionCode(Motion::UpRight), 0, 0},
        {QStringLiteral("从右上到左下"), motionCode(Motion::DownLeft), 0, 0},
        {QStringLiteral("从右下到左上"), motionCode(Motion::UpLeft), 0, 0},
    };
}

// Clears before refilling, so repeated calls do not stack rows. Each row holds the caption, the
// motion code and the two offsets as decimal text.
void fillCatalogue(Table& catalogue, int panelWidth, int panelHeight) {
    catalogue.clear();
    catalogue.captions = {QStringLiteral("文字特效名称"), QStringLiteral("文字特效名称2"), QStringLiteral("x_zhi"),
                          QStringLiteral("y_zhi")};
    for (const CatalogueRow& r : motionCatalogue(panelWidth, panelHeight))
        catalogue.addRow({r.caption, r.code, QString::number(r.x), QString::number(r.y)});
}

// The names follow motionCatalogue() order, so a combo index maps straight to a catalogue row in
// textEffectRow(). Only the first caption gains a leading 从.
QStringList offeredEffectNames() {
    // Each name says what its motion does: the catalogue's own captions.
    QStringList names;
    for (const CatalogueRow& row : motionCatalogue()) names << row.caption;
    names[0].prepend(QStringLiteral("从"));
    return names;
}

// Checks run in order and the first failure is returned; an empty result means the input is
// usable. Minute and second must be 0..59, and the effect must be an index below kMotionCount.
QString textEffectProblem(const TextEffectInput& in) {
    if (in.text.isEmpty()) return QStringLiteral("没有输入文字内容！");
    if (in.minute < 0 || in.minute > 59 || in.second < 0 || in.second > 59)
        return QStringLiteral("(文字出现时间)不能为空！");
    if (in.effect < 0 || in.effect >= kMotionCount) return QStringLiteral("(文字特效)不能为空！");
    if (in.font.isEmpty()) return QStringLiteral("(文字字体)不能为空！");
    if (in.size < kSmallestSize || in.size > kLargestSize) return QStringLiteral("(文字大小)不能为空！");
    return {};
}

// Expects input that passed textEffectProblem(), since .at() throws on an effect index outside the
// catalogue. The end time starts as 暂无 and the state as kWaiting. Style flags are stored as their
// keywords or "0".
QStringList textEffectRow(const TextEffectInput& in) {
    const CatalogueRow motion = motionCatalogue().at(size_t(in.effect));
    return {in.text,
            audio::twoDigits(in.minute) + QLatin1Char(':') + audio::twoDigits(in.second),
            QStringLiteral("暂无"),
            kWaiting,
            motion.code,
            QString::number(motion.x),
            QString::number(motion.y),
            offeredEffectNames().at(in.effect),
            in.colourName,
            in.font,
            QString::number(in.size),
            in.bold ? QStringLiteral("cuti") : QStringLiteral("0"),
            in.italic ? QStringLiteral("xieti") : QStringLiteral("0"),
            in.underline ? QStringLiteral("xiahuaxian") : QStringLiteral("0"),
            QString::number(in.colourNumber)};
}

bool addTextEffect(Table& effects, const TextEffectInput& input, QString* problem) {
    const QString why = textEffectProblem(input);
    if (!why.isEmpty()) {
        if (problem) *problem = why;
        return false;
    }
    effects.addRow(textEffectRow(input));
    return true;
}

// Each style column shows its caption when the stored keyword matches and 无 otherwise: "cuti"
// becomes 粗体, and "0" becomes 无.
QStringList visibleRow(const Table& effects, int row) {
    auto style = [&](int col, const char* keyword, const char* shown) {
        return effects.cell(row, col) == QLatin1String(keyword) ? QString::fromUtf8(shown) : QStringLiteral("无");
    };
    return {effects.cell(row, column::kText),
            effects.cell(row, column::kStart),
            effects.cell(row, column::kName),
            audio::shownColourName(effects.cell(row, column::kColourName)),
            effects.cell(row, column::kFont),
            effects.cell(row, column::kSize),
            style(column::kBold, "cuti", "粗体"),
            style(column::kItalic, "xieti", "斜体"),
            style(column::kUnderline, "xiahuaxian", "下划线"),
            effects.cell(row, column::kColourNumber)};
}

void rebuildVisibleList(const Table& effects, Table& list) {
    list.captions = visibleListCaptions();
    list.clear();
    for (int r = 0; r < effects.count(); ++r) list.addRow(visibleRow(effects, r));
}

// Copying a table onto itself returns at once; otherwise clearing `to` would empty `from` before
// it is read.
void copyEffects(const Table& from, Table& to) {
    if (&from == &to) return;
    to.captions = effectTableCaptions();
    to.clear();
    for (int r = 0; r < from.count(); ++r) {
        QStringList cells = from.row(r);
        while (cells.size() < column::kCount) cells << QString();
        cells[column::kState] = kWaiting;
        to.addRow(cells);
    }
}

// Only `from` is padded and normalised. For example, a `from` row in the moving state still equals
// a `to` row that is identical apart from holding kWaiting.
bool sameEffects(const Table& from, const Table& to) {
    if (from.count() != to.count()) return false;
    for (int r = 0; r < from.count(); ++r) {
        QStringList cells = from.row(r);
        while (cells.size() < column::kCount) cells << QString();
        cells[column::kState] = kWaiting;
        if (cells != to.row(r)) return false;
    }
    return true;
}

}  // namespace kvm::effects
