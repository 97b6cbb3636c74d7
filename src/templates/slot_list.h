#pragma once

#include <QString>
#include <QStringList>

namespace kvm {

// Items of a "|"-framed list such as "|heng|shu|": item k is the text between
// the k-th and the (k+1)-th "|". Text before the first or after the last "|"
// is ignored, so fewer than two "|" means no items.
QStringList slotItems(const QString& list);

// Orientation class of a template from its "szhz" items: "heng", "shu" or
// "shuheng" when every item is that word, "gaojimoban" for a mix, empty
// without items.
QString orientationClass(const QStringList& items);

}  // namespace kvm
