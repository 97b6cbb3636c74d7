/*
 * Parses "|"-framed slot lists and sorts a template into an orientation class from their items.
 */
#include "templates/slot_list.h"

namespace kvm {

QStringList slotItems(const QString& list) {
    const qsizetype first = list.indexOf(QLatin1Char('|'));
    const qsizetype last = list.lastIndexOf(QLatin1Char('|'));
    // For example, "|heng|shu|" gives heng and shu; "|" or "a|b" gives no items; and "||" gives
    // one empty item.
    if (first < 0 || last <= first) return {};
    return list.mid(first + 1, last - first - 1).split(QLatin1Char('|'));
}

QString orientationClass(const QStringList& items) {
    if (items.isEmpty()) return QString();
    for (const char* word : {"heng", "shu", "shuheng"}) {
        const QLatin1String w(word);
        if (std::all_of(items.begin(), items.end(), [&](const QString& i) { return i == w; })) return w;
    }
    return QStringLiteral("gaojimoban");
}

}  // namespace kvm
