/*
 * Joins an import's outcome into one message: a heading and the skipped files when there are any,
 * then the problems, one per line.
 */
#include "audio/media_import_result.h"

namespace kvm::audio {

QString MediaImportResult::message() const {
    QStringList lines;
    if (!skipped.isEmpty()) {
        lines << QStringLiteral("以下文件没有添加：");
        lines << skipped;
    }
    lines << problems;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kvm::audio
