#include "lyrics/lrc_reader.h"

#include <QDir>
#include <QRegularExpression>

#include "core/board.h"
#include "core/text_decoding.h"
#include "lyrics/text_lines.h"
#include "core/native_path.h"

namespace kvm::audio {

namespace {

const QString kStartStamp = QStringLiteral("00:00");
// Tags that become rows of the table, by their lower-case names: players
// read "[TI:x]" and "[oFfSeT: 75]" as these tags.
const QStringList kTableTags = {QStringLiteral("ti"), QStringLiteral("ar"), QStringLiteral("al"), QStringLiteral("by"),
                                QStringLiteral("offset")};
// Every tag LRC editors write; anything else in brackets is lyric text.
const QRegularExpression kTag(QStringLiteral("^(ti|ar|al|by|offset|length|re|ve|au):(.*)$"),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
const QRegularExpression kStamp(QStringLiteral("^(\\d{1,3}):(\\d{1,2})(?:[.:](\\d{1,3}))?$"));
const QRegularExpression kWordStamp(QStringLiteral("^<\\d{1,3}:\\d{1,2}(?:[.:]\\d{1,3})?>$"));
// Anything in angle brackets shaped like a word stamp, a time or not
// ("<-00:01.00>", "<99999:00.00>", "<ab:cd.ef>").
const QRegularExpression kWordStampLike(QStringLiteral("<[-+]?[0-9A-Za-z]+:[0-9A-Za-z]+(?:[.:][0-9A-Za-z]*)?>"));

// A bracketed group of a line that is markup: a time stamp or a known tag.
struct Markup {
    qsizetype open = 0;   // position of "["
    qsizetype close = 0;  // position of "]"
    QString content;
    bool stamp = false;
};

std::vector<Markup> markupOf(const QString& line) {
    std::vector<Markup> found;
    qsizetype open = line.indexOf(QLatin1Char('['));
    while (open >= 0) {
        qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) break;
        const qsizetype inner = line.indexOf(QLatin1Char('['), open + 1);
        // "[a [00:01.00]": the inner "[" is the one that may open a stamp.
        if (inner >= 0 && inner < close) {
            open = inner;
            continue;
        }
        const QString content = line.mid(open + 1, close - open - 1);
        const bool stamp = kStamp.match(content).hasMatch();
        if (stamp || kTag.match(content).hasMatch()) {
            // "[[00:12.00]]": a stamp in doubled brackets is still a stamp.
            qsizetype from = open, to = close;
            if (from > 0 && line.at(from - 1) == QLatin1Char('[') && to + 1 < line.size() &&
                line.at(to + 1) == QLatin1Char(']')) {
                --from;
                ++to;
            }
            found.push_back({from, to, content, stamp});
            close = to;
        }
        open = line.indexOf(QLatin1Char('['), close + 1);
    }
    return found;
}

QString lyricText(QString text) {
    // A NUL ends the lyric text, as it ends a karaoke line's text.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    // Word stamps time the words for karaoke; the line shows only the words.
    text = removeWordStamps(text, false);
    // A line of blanks shows nothing: it is a break as an empty one is.
    if (text.trimmed().isEmpty()) text.clear();
    return text;
}

// The rows of one line: the timed rows, rightmost stamp first, each taking
// the text up to the next markup (stamps written side by side share the
// text after the last of them), then its tag rows.
void readLine(const QString& line, LrcTable* timed, LrcTable* tags) {
    const std::vector<Markup> markup = markupOf(line);
    QString previousText;
    for (size_t k = markup.size(); k-- > 0;) {
        const Markup& m = markup[k];
        if (!m.stamp) continue;
        const qsizetype end = k + 1 < markup.size() ? markup[k + 1].open : line.size();
        QString text = lyricText(line.mid(m.close + 1, end - m.close - 1));
        if (end == m.close + 1 && k + 1 < markup.size() && markup[k + 1].stamp) text = previousText;
        timed->push_back({m.content, text});
        previousText = text;
    }
    for (const Markup& m : markup) {
        if (m.stamp) continue;
        const qsizetype colon = m.content.indexOf(QLatin1Char(':'));
        const QString name = m.content.left(colon).toLower();
        if (kTableTags.contains(name)) tags->push_back({name, m.content.mid(colon + 1)});
    }
}

}  // namespace

LrcTable parseLrc(const QString& text) {
    LrcTable timed;
    LrcTable tags;
    for (const QString& line : splitTextLines(text)) readLine(line, &timed, &tags);
    LrcTable table;
    table.reserve(timed.size() + tags.size() + 1);
    table.push_back({kStartStamp, QString()});
    for (LrcRow& row : timed) table.push_back(std::move(row));
    for (LrcRow& row : tags) table.push_back(std::move(row));
    return table;
}

QString removeWordStamps(QString text, bool keepTimes) {
    if (!text.contains(QLatin1Char('<'))) return text;
    QString out;
    qsizetype from = 0;
    auto it = kWordStampLike.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        if (keepTimes && kWordStamp.match(m.captured()).hasMatch()) out += m.captured();
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

long long lrcStampMilliseconds(const QString& stamp) {
    const QRegularExpressionMatch m = kStamp.match(stamp);
    if (!m.hasMatch()) return -1;
    const QString fraction = m.captured(3);
    long long ms = m.captured(1).toLongLong() * 60000 + m.captured(2).toLongLong() * 1000;
    // ".5" is half a second, ".50" too, ".500" as well.
    if (!fraction.isEmpty()) ms += fraction.toLongLong() * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
    return ms;
}

bool readLrcFile(const QString& path, LrcTable* table, QString* error) {
    table->clear();
    QString text;
    switch (readTextFile(path, kMaxLyricFileBytes, &text)) {
        case TextFileRead::CannotOpen:
            if (error) *error = QStringLiteral("无法打开歌词文件：%1").arg(readablePath(path));
            return false;
        case TextFileRead::TooLarge:
            if (error) *error = QStringLiteral("歌词文件太大（超过 4 MB），没有读取：%1").arg(readablePath(path));
            return false;
        case TextFileRead::Ok:
            break;
    }
    *table = parseLrc(text);
    return true;
}

QString lrcEmptyMessage(const QString& path, const LrcTable& table) {
    if (table.size() > 1) return QString();
    return QStringLiteral("歌词文件 %1 中没有可以显示的歌词（空文件或无法识别的内容）").arg(readablePath(path));
}

void fillTimedLyricTable(Board& board, const LrcTable& rows) {
    Table& table = board.table(kTimedLyricTable);
    table.captions = {QStringLiteral("位置"), QStringLiteral("歌词")};
    table.clear();
    for (const LrcRow& row : rows) table.addRow({row.stamp, row.text});
}

}  // namespace kvm::audio
