#include "lyrics/lrc_reader.h"

#include <QDir>

#include "core/board.h"
#include "core/text_decoding.h"
#include "lyrics/text_lines.h"

namespace kvm::audio {

namespace {

const QString kStartStamp = QStringLiteral("00:00");
const QStringList kTagNames = {QStringLiteral("ti"), QStringLiteral("ar"), QStringLiteral("al"), QStringLiteral("by")};

// Text strictly between two 0-based positions; empty when they touch or cross.
QString between(const QString& line, qsizetype open, qsizetype close) {
    return close - open > 1 ? line.mid(open + 1, close - open - 1) : QString();
}

// The timed rows of one line, rightmost stamp first. Brackets are collected
// from the second-to-last character leftwards (the last one is never a
// stamp's opening) and the k-th "[" from the right pairs with the k-th "]"
// from the right. Each stamp takes the text up to the next stamp; a stamp
// written directly before another one takes that one's text.
void readTimedLine(const QString& line, LrcTable* rows) {
    std::vector<qsizetype> opens;
    std::vector<qsizetype> closes;
    for (qsizetype p = line.size() - 2; p >= 0; --p) {
        if (line.at(p) == QLatin1Char(']')) closes.push_back(p);
        if (line.at(p) == QLatin1Char('[')) opens.push_back(p);
    }
    QString previousText;
    for (size_t k = 0; k < opens.size(); ++k) {
        const qsizetype open = opens[k];
        // Without a "]" to its right this "[" opens no stamp; the line is
        // still cut before it.
        if (k >= closes.size() || closes[k] < open) continue;
        const qsizetype close = closes[k];
        QString text;
        if (k == 0) {
            text = line.mid(close + 1);
        } else if (close == opens[k - 1] - 1) {
            text = previousText;
        } else {
            text = between(line, close, opens[k - 1]);
        }
        // A NUL ends the lyric text, as it ends a karaoke line's text.
        const qsizetype nul = text.indexOf(QChar(u'\0'));
        if (nul >= 0) text.truncate(nul);
        rows->push_back({between(line, open, close), text});
        previousText = text;
    }
}

}  // namespace

LrcTable parseLrc(const QString& text) {
    QStringList tagCandidates;
    LrcTable timed;
    for (const QString& line : splitTextLines(text)) {
        if (line.endsWith(QLatin1Char(']'))) {
            tagCandidates << line;
        } else if (!line.isEmpty()) {
            readTimedLine(line, &timed);
        }
    }

    // "[ti:Song] " with a blank after it reads as a stamp "ti:Song"; such
    // rows go back to the tags, grouped by tag name. They are sorted out in
    // one pass: erasing each from the middle of the rows made files with many
    // such lines quadratic.
    std::vector<QStringList> retagged(size_t(kTagNames.size()));
    LrcTable table;
    table.reserve(timed.size() + size_t(tagCandidates.size()) + 1);
    table.push_back({kStartStamp, QString()});
    for (LrcRow& row : timed) {
        qsizetype tag = 0;
        while (tag < kTagNames.size() && !row.stamp.startsWith(kTagNames[tag])) ++tag;
        if (tag < kTagNames.size()) retagged[size_t(tag)] << QLatin1Char('[') + row.stamp + QLatin1Char(']');
        else table.push_back(std::move(row));
    }
    for (const QStringList& group : retagged) tagCandidates << group;

    for (const QString& candidate : tagCandidates) {
        // "[ti:" + value + "]": the name is characters 2-3, letter case as
        // written, and the value runs from character 5 to the one before "]".
        const QString name = charRange(candidate, 2, 3);
        if (!kTagNames.contains(name)) continue;
        table.push_back({name, charRange(candidate, 5, int(candidate.toUcs4().size()) - 1)});
    }
    return table;
}

bool readLrcFile(const QString& path, LrcTable* table, QString* error) {
    table->clear();
    QString text;
    switch (readTextFile(path, kMaxLyricFileBytes, &text)) {
        case TextFileRead::CannotOpen:
            if (error) *error = QStringLiteral("无法打开歌词文件：%1").arg(QDir::toNativeSeparators(path));
            return false;
        case TextFileRead::TooLarge:
            if (error) *error = QStringLiteral("歌词文件太大（超过 4 MB），没有读取：%1").arg(QDir::toNativeSeparators(path));
            return false;
        case TextFileRead::Ok:
            break;
    }
    *table = parseLrc(text);
    return true;
}

QString lrcEmptyMessage(const QString& path, const LrcTable& table) {
    if (table.size() > 1) return QString();
    return QStringLiteral("歌词文件 %1 中没有可以显示的歌词（空文件或无法识别的内容）").arg(QDir::toNativeSeparators(path));
}

std::optional<QString> lookupLyric(const LrcTable& table, const QString& key) {
    for (const LrcRow& row : table) {
        if (row.stamp.startsWith(key, Qt::CaseInsensitive)) return row.text;
    }
    return std::nullopt;
}

std::optional<QString> lookupLyric(const Table& table, const QString& key) {
    for (int r = 0; r < table.count(); ++r) {
        if (table.cell(r, 0).startsWith(key, Qt::CaseInsensitive)) return table.cell(r, 1);
    }
    return std::nullopt;
}

void fillTimedLyricTable(Board& board, const LrcTable& rows) {
    Table& table = board.table(kTimedLyricTable);
    table.captions = {QStringLiteral("位置"), QStringLiteral("歌词")};
    table.clear();
    for (const LrcRow& row : rows) table.addRow({row.stamp, row.text});
}

}  // namespace kvm::audio
