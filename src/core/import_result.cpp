/*
 * Puts a header and the skipped lines first when any file was skipped, then the problem lines, all
 * joined by newlines.
 */
#include "core/import_result.h"

namespace kvm {

QString ImportResult::message() const {
    QStringList lines;
    if (!skipped.isEmpty()) {
        lines << QStringLiteral("以下文件没有添加：");
        lines << skipped;
    }
    lines << problems;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kvm
