/*
 * Makes three Windows face names fall back to the installed CJK fonts, tried in the order listed,
 * whenever a widget asks for them.
 */
#include "ui/fonts.h"

#include <QFont>
#include <QStringList>

namespace kvm {

void mapChineseFontFaces() {
    const QStringList installed = {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
    for (const char* face : {"宋体", "黑体", "微软雅黑"}) QFont::insertSubstitutions(QString::fromUtf8(face), installed);
}

}  // namespace kvm
