/*
 * Converts lyrics between a draft of lines (each with an optional start stamp and optional
 * per-unit karaoke durations) and the text formats the maker reads and writes: plain text, LRC,
 * LRC with word stamps, and karaoke.add lines. Reading goes through readDraftFile, which picks
 * draftFromText or draftFromLrc by the file's extension. Writing goes from a draft through
 * lrcText, wordTimedLrcText or kscText to writeLyricFile. formatStamp and parseStamp serve both
 * directions. The anonymous helpers put the tags first and order lines by start time.
 */
#include "karaoke/lyric_draft.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "lyrics/ksc_reader.h"
#include "lyrics/lrc_reader.h"
#include "lyrics/text_lines.h"
#include "core/text_decoding.h"

namespace kvm::audio {

QString formatStamp(qint64 ms) {
    // Negative times count as 0 and the value is rounded to the nearest hundredth. Example: 61234
    // ms gives (61234 + 5) / 10 = 6123 hundredths, so 6123 / 6000 = 1 minute, 6123 / 100 % 60 = 1
    // second and 23 hundredths, which prints "01:01.23".
    const qint64 hundredths = (std::max<qint64>(ms, 0) + 5) / 10;
    return QStringLiteral("%1:%2.%3")
        .arg(hundredths / 6000, 2, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> parseStamp(const QString& text) {
    // Takes 1 to 4 minute digits, seconds 00 to 59, and an optional 1 to 3 digit fraction after
    // '.' or ':'. Blanks around the stamp are allowed.
    static const QRegularExpression stamp(QStringLiteral("^\\s*(\\d{1,4}):([0-5]\\d)(?:[.:](\\d{1,3}))?\\s*$"));
    const QRegularExpressionMatch m = stamp.match(text);
    if (!m.hasMatch()) return std::nullopt;
    qint64 ms = m.captured(1).toLongLong() * 60000 + m.captured(2).toLongLong() * 1000;
    QString fraction = m.captured(3);
    // The fraction is read as decimal places of a second: padding on the right turns "5" into 500
    // ms and "12" into 120 ms. Example: "01:02.5" gives 60000 + 2000 + 500 = 62500.
    if (!fraction.isEmpty()) ms += fraction.leftJustified(3, QLatin1Char('0')).toLongLong();
    return ms;
}

LyricDraft draftFromText(const QString& text) {
    LyricDraft draft;
    // Each non-blank line is trimmed and kept unstamped, because a DraftLine starts with startMs
    // -1.
    for (const QString& line : splitTextLines(text)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) draft.lines.push_back({trimmed});
    }
    return draft;
}

LyricDraft draftFromLrc(const QString& text) {
    LyricDraft draft;
    const LrcTable table = parseLrc(text);
    std::vector<DraftLine> stamped;
    // The first row is the reader's own start row, not a line of the file.
    for (size_t i = 1; i < table.size(); ++i) {
        const LrcRow& row = table[i];
        // Tag rows are recognised by their stamp name, and the last row of each tag wins.
        if (row.stamp == QLatin1String("ti")) draft.title = row.text;
        else if (row.stamp == QLatin1String("ar")) draft.artist = row.text;
        else if (row.stamp == QLatin1String("al")) draft.album = row.text;
        else if (row.stamp == QLatin1String("by")) draft.author = row.text;
        // A stamp without words marks a break; the maker times only sung lines.
        else if (row.text.trimmed().isEmpty()) continue;
        else if (const std::optional<qint64> ms = parseStamp(row.stamp)) stamped.push_back({row.text.trimmed(), *ms});
    }
    // A stable sort keeps the file's order among lines that have the same stamp.
    std::stable_sort(stamped.begin(), stamped.end(),
                     [](const DraftLine& a, const DraftLine& b) { return a.startMs < b.startMs; });
    draft.lines = std::move(stamped);
    return draft;
}

bool readDraftFile(const QString& path, LyricDraft* draft, QString* error) {
    QString text;
    const QString shown = QDir::toNativeSeparators(path);
    // Every failure returns before the draft is touched. The size limit is checked by the reader.
    switch (readTextFile(path, kMaxLyricFileBytes, &text)) {
        case TextFileRead::CannotOpen:
            *error = QStringLiteral("无法打开歌词文件：%1").arg(shown);
            return false;
        case TextFileRead::TooLarge:
            *error = QStringLiteral("歌词文件太大（超过 4 MB），没有读取：%1").arg(shown);
            return false;
        case TextFileRead::Ok:
            break;
    }
    // Only a "lrc" suffix, in any letter case, is read as LRC. Every other file is read as plain
    // text.
    const bool lrc = QFileInfo(path).suffix().compare(QLatin1String("lrc"), Qt::CaseInsensitive) == 0;
    LyricDraft read = lrc ? draftFromLrc(text) : draftFromText(text);
    // A file that parses but yields no line fails just like an unreadable one, and *draft keeps
    // its old value.
    if (read.lines.empty()) {
        *error = QStringLiteral("文件 %1 中没有歌词").arg(shown);
        return false;
    }
    *draft = std::move(read);
    return true;
}

namespace {

// What a line shows: the units without the brackets of bracketed words.
QString shownText(const QString& text) {
    QStringList units;
    QString reason;
    // When the units cannot be split, the text is shown exactly as written.
    if (splitKscUnits(text, &units, &reason)) return units.join(QString());
    return text;
}

QString kscLiteral(const QString& text) {
    QString quoted = text;
    // A single quote is doubled inside the quotes: it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Karaoke times keep milliseconds: "mm:ss.xxx".
QString kscTime(qint64 ms) {
    // Unlike formatStamp this does not round. Example: 61234 ms becomes "01:01.234".
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString tagLines(const LyricDraft& draft) {
    QString out;
    // Tags are written in the fixed order ti, ar, al, by, and empty ones are left out.
    const std::pair<const char*, const QString*> tags[] = {
        {"ti", &draft.title}, {"ar", &draft.artist}, {"al", &draft.album}, {"by", &draft.author}};
    for (const auto& [name, value] : tags)
        if (!value->isEmpty()) out += QStringLiteral("[%1:%2]\n").arg(QLatin1String(name), *value);
    return out;
}

// The member pointer picks the filter: stamped for LRC and wordsTimed for KSC. The returned
// pointers point into draft.lines, so they are valid only while the draft is unchanged.
std::vector<const DraftLine*> inTimeOrder(const LyricDraft& draft, bool (DraftLine::*timed)() const) {
    std::vector<const DraftLine*> lines;
    for (const DraftLine& line : draft.lines)
        if ((line.*timed)()) lines.push_back(&line);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DraftLine* a, const DraftLine* b) { return a->startMs < b->startMs; });
    return lines;
}

}  // namespace

QString lrcText(const LyricDraft& draft) {
    QString out = tagLines(draft);
    for (const DraftLine* line : inTimeOrder(draft, &DraftLine::stamped)) {
        out += QLatin1Char('[') + formatStamp(line->startMs) + QLatin1Char(']') + shownText(line->text) +
               QLatin1Char('\n');
    }
    return out;
}

QString wordTimedLrcText(const LyricDraft& draft) {
    QString out = tagLines(draft);
    for (const DraftLine* line : inTimeOrder(draft, &DraftLine::stamped)) {
        out += QLatin1Char('[') + formatStamp(line->startMs) + QLatin1Char(']');
        QStringList units;
        QString reason;
        // A line without word timing, or one whose units do not split, is written as a plain LRC
        // line.
        if (!line->wordsTimed() || !splitKscUnits(line->text, &units, &reason)) {
            out += shownText(line->text) + QLatin1Char('\n');
            continue;
        }
        // Each unit behind the moment it is sung from; the line's end closes
        // the last one. Units without a duration are sung with the last.
        qint64 at = line->startMs;
        for (int u = 0; u < units.size(); ++u) {
            // Trace: units a, b, c with unitMs {300, 400}, start 1000 and end 2000 give
            // "<00:01.00>a<00:01.30>bc<00:02.00>". Unit c has no duration of its own, so it is
            // written without a stamp.
            if (u < int(line->unitMs.size()) || u == 0) out += QLatin1Char('<') + formatStamp(at) + QLatin1Char('>');
            out += units[u];
            if (u < int(line->unitMs.size())) at += line->unitMs[size_t(u)];
        }
        out += QLatin1Char('<') + formatStamp(line->endMs) + QLatin1String(">\n");
    }
    return out;
}

QString kscText(const LyricDraft& draft) {
    QString out;
    // Only the title and the artist are written here. The album and the author go only into LRC
    // output.
    if (!draft.title.isEmpty()) out += QStringLiteral("karaoke.songname := %1;\n").arg(kscLiteral(draft.title));
    if (!draft.artist.isEmpty()) out += QStringLiteral("karaoke.singer := %1;\n").arg(kscLiteral(draft.artist));
    for (const DraftLine* line : inTimeOrder(draft, &DraftLine::wordsTimed)) {
        QStringList durations;
        for (int ms : line->unitMs) durations << QString::number(ms);
        // Example: karaoke.add('00:01.000', '00:02.000', 'text', '300,400'); where every argument
        // is quoted and the durations are joined inside a single argument.
        out += QStringLiteral("karaoke.add(%1, %2, %3, %4);\n")
                   .arg(kscLiteral(kscTime(line->startMs)), kscLiteral(kscTime(line->endMs)), kscLiteral(line->text),
                        kscLiteral(durations.join(QLatin1Char(','))));
    }
    return out;
}

bool writeLyricFile(const QString& path, const QString& text, QString* error) {
    // QSaveFile writes to a temporary file and commit() renames it into place. Any failure before
    // commit leaves the existing file as it was, and errorString supplies the reason.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("无法保存歌词文件：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

}  // namespace kvm::audio
