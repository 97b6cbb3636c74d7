/*
 * Turns --text-effect values into text-effect inputs and adds them to the main board's effect
 * table. parseTextEffect splits on "@" and finds the start time, then the effect as an offered
 * name or a motion code, then the optional settings; effects::textEffectProblem has the last word.
 * applyTextEffects parses every value before adding any, so one bad value adds nothing.
 */
#include "batch/batch_text_effects.h"

#include <QRegularExpression>
#include <vector>

#include "album/named_colours.h"
#include "core/board.h"
#include "effects/text_motion.h"

namespace kvm::batch {

bool parseTextEffect(const QString& value, effects::TextEffectInput* input, QString* error) {
    // Exactly two digits on each side, so "1:05" is not a time and would count as text.
    static const QRegularExpression time(QStringLiteral("^(\\d\\d):(\\d\\d)$"));
    static const QRegularExpression hexColour(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    const QStringList parts = value.split(QLatin1Char('@'));
    // The text may hold "@" itself: it runs up to the first field that is a time.
    int at = 1;
    while (at < parts.size() && !time.match(parts[at]).hasMatch()) ++at;
    // There must be a time field followed by at least one more field for the effect; a time in the
    // last field is refused.
    if (at >= parts.size() - 1) {
        *error = QStringLiteral("格式应为 TEXT@mm:ss@EFFECT[@colour=#RRGGBB][@font=NAME][@size=N][@bold][@italic]"
                                "[@underline]");
        return false;
    }
    effects::TextEffectInput in;
    in.text = parts.mid(0, at).join(QLatin1Char('@'));
    // These defaults hold unless font= or size= follows.
    in.font = QStringLiteral("黑体");
    in.size = 10;
    if (in.text.isEmpty()) {
        *error = QStringLiteral("文字是空的");
        return false;
    }
    const QRegularExpressionMatch m = time.match(parts[at]);
    in.minute = m.captured(1).toInt();
    in.second = m.captured(2).toInt();
    // The pattern lets 60 to 99 through, so they are refused here.
    if (in.minute > 59 || in.second > 59) {
        *error = QStringLiteral("开始时间 %1 不在 00:00 到 59:59 之间").arg(parts[at]);
        return false;
    }
    const QString effect = parts[at + 1];
    const QStringList names = effects::offeredEffectNames();
    // An offered name is tried first and a motion code second; a negative result from both means
    // no such effect.
    in.effect = names.indexOf(effect);
    if (in.effect < 0) in.effect = int(effects::motionFromCode(effect));
    if (in.effect < 0) {
        *error = QStringLiteral("没有“%1”这个特效；请用其中之一：%2，或 congzuoxiangyou 这样的运动代码")
                     .arg(effect, names.join(QLatin1Char(' ')));
        return false;
    }
    for (int i = at + 2; i < parts.size(); ++i) {
        const QString& option = parts[i];
        // A setting with "=" is key=value and one without is a flag, so "bold=1" matches no branch
        // and is refused.
        const int eq = option.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? option : option.left(eq);
        const QString val = eq < 0 ? QString() : option.mid(eq + 1);
        if (eq < 0 && key == QLatin1String("bold")) {
            in.bold = true;
        } else if (eq < 0 && key == QLatin1String("italic")) {
            in.italic = true;
        } else if (eq < 0 && key == QLatin1String("underline")) {
            in.underline = true;
        } else if (eq >= 0 && key == QLatin1String("font")) {
            if (val.trimmed().isEmpty()) {
                *error = QStringLiteral("字体名称是空的");
                return false;
            }
            in.font = val;
        } else if (eq >= 0 && key == QLatin1String("size")) {
            long long size = 0;
            if (!parseDecimal(val, &size) || size < effects::kSmallestSize || size > effects::kLargestSize) {
                *error = QStringLiteral("字号“%1”应为 %2 到 %3 之间的整数")
                             .arg(val)
                             .arg(effects::kSmallestSize)
                             .arg(effects::kLargestSize);
                return false;
            }
            in.size = int(size);
        } else if (eq >= 0 && key == QLatin1String("colour")) {
            // A colour name is tried before #RRGGBB.
            const int named = audio::namedColourIndex(val);
            const QRegularExpressionMatch hex = hexColour.match(val);
            if (named >= 0) {
                in.colourName = val;
                in.colourNumber = audio::namedColours()[size_t(named)].number;
            } else if (hex.hasMatch()) {
                // For hex, the upper-cased text becomes the name, unless the number equals a
                // standard colour's, in which case that colour's name is used (the last match in
                // the list wins).
                const QColor colour(QLatin1Char('#') + hex.captured(1));
                in.colourNumber = audio::colourNumber(colour);
                // A standard colour keeps the name the editor gives it.
                in.colourName = val.toUpper();
                for (const audio::NamedColour& c : audio::namedColours())
                    if (c.number == in.colourNumber) in.colourName = c.name;
            } else {
                *error = QStringLiteral("颜色“%1”既不是 #RRGGBB，也不是 clRed 这样的颜色名称").arg(val);
                return false;
            }
        } else {
            *error = QStringLiteral("没有“%1”这个设置（可用 colour=、font=、size=、bold、italic、underline）").arg(option);
            return false;
        }
    }
    const QString problem = effects::textEffectProblem(in);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    *input = in;
    return true;
}

// With no values nothing is changed and the table's captions are left as they are.
int applyTextEffects(const QStringList& values, Board& main, std::FILE* err) {
    std::vector<effects::TextEffectInput> inputs;
    for (const QString& value : values) {
        effects::TextEffectInput in;
        QString error;
        if (!parseTextEffect(value, &in, &error)) {
            std::fprintf(err, "kalvimo-batch: --text-effect %s: %s\n", qPrintable(value), qPrintable(error));
            return 2;
        }
        inputs.push_back(in);
    }
    Table& table = main.table(effects::kEffectTable);
    if (!inputs.empty() && table.captions.isEmpty()) table.captions = effects::effectTableCaptions();
    for (const effects::TextEffectInput& in : inputs) effects::addTextEffect(table, in, nullptr);
    return 0;
}

}  // namespace kvm::batch
