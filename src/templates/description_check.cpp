#include "templates/description_check.h"

#include <QStringList>

#include "templates/slot_list.h"

namespace kvm {

namespace {

// A whole number written plainly (no sign games, no text after it) within bounds.
bool wholeNumberIn(const QString& text, int low, int high, int* value = nullptr) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < low || n > high) return false;
    if (value) *value = n;
    return true;
}

QString outOfRange(const char* key, const QString& value, int low, int high) {
    return QStringLiteral("%1=%2（应为 %3 到 %4 之间的整数）").arg(QLatin1String(key), value.left(40)).arg(low).arg(high);
}

}  // namespace

QString descriptionProblem(const TemplateDescription& d) {
    if (!wholeNumberIn(d.frameCount, 1, kMaxTemplateFrames)) return outOfRange("mbdx", d.frameCount, 1, kMaxTemplateFrames);
    int count = 0;
    if (!wholeNumberIn(d.slotCount, 1, kMaxTemplateSlots, &count))
        return outOfRange("xpsl", d.slotCount, 1, kMaxTemplateSlots);
    // Fewer sizes than slots leave the rest whole-frame, as an empty size does.
    for (const QString& w : slotItems(d.widths))
        if (!w.trimmed().isEmpty() && !wholeNumberIn(w, 0, kMaxSlotWidth)) return outOfRange("xpkd", w, 0, kMaxSlotWidth);
    for (const QString& h : slotItems(d.heights))
        if (!h.trimmed().isEmpty() && !wholeNumberIn(h, 0, kMaxSlotHeight)) return outOfRange("xpgd", h, 0, kMaxSlotHeight);
    return QString();
}

}  // namespace kvm
