/*
 * Parses KSC lyric text into KscLine records and reads KSC files. parseKsc keeps lines starting
 * with the used prefix, and readLine splits each into quoted fields. It derives the appear, hide
 * and scroll keys and the start in milliseconds, splits the text into units, and turns each
 * duration entry into milliseconds and frames; a line failing any step is recorded as skipped.
 * readKscFile decodes the file and, when no used line is found at all, retries on text built from
 * a word-timed LRC.
 */
#include "lyrics/ksc_reader.h"

#include <QDir>
#include <algorithm>

#include "core/text_decoding.h"
#include "album/clock_text.h"
#include "lyrics/lrc_reader.h"
#include "lyrics/text_lines.h"
#include "lyrics/word_timed_lrc.h"
#include "core/native_path.h"

namespace kvm::audio {

namespace {

const QString kUsedLine = QStringLiteral("karaoke.add");

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// "mm:ss.fff" -> whole seconds; only characters 1-2 and 4-5 are read.
bool timeSeconds(const QString& field, int* seconds) {
    // The separator at the third character is not checked, so "01:23.456" and "01x23" both give 83
    // seconds.
    if (field.size() < 5 || !isDigit(field[0]) || !isDigit(field[1]) || !isDigit(field[3]) || !isDigit(field[4]))
        return false;
    *seconds = field.left(2).toInt() * 60 + field.mid(3, 2).toInt();
    return true;
}

QString keyOf(int seconds) {
    // A start of 0 seconds asks for -1, which clamps to 0. Minutes are not wrapped: 125 seconds
    // gives minutes 2 and seconds 5.
    if (seconds < 0) seconds = 0;
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

// The line's string literals, read as the script reads them: inside a
// literal a doubled quote stands for one apostrophe, so `'it''s'` is "it's"
// and `''` on its own is an empty field. A field ends at a NUL character,
// as the script's strings do.
bool quotedFields(const QString& line, QStringList* fields, QString* reason) {
    const QChar quote = QLatin1Char('\'');
    qsizetype i = 0;
    while (i < line.size()) {
        // Text outside literals, such as the call's name and the commas, is passed over until the
        // next quote.
        if (line.at(i++) != quote) continue;
        QString field;
        bool closed = false;
        bool ended = false;  // a NUL was met: the rest of the literal is not text
        while (i < line.size()) {
            const QChar c = line.at(i++);
            if (c == quote) {
                // A quote followed by another is an escaped apostrophe, not the literal's end;
                // after a NUL it is still consumed but no longer added.
                if (i < line.size() && line.at(i) == quote) {
                    ++i;
                    if (!ended) field += quote;
                    continue;
                }
                closed = true;
                break;
            }
            if (c.isNull()) ended = true;
            if (!ended) field += c;
        }
        if (!closed) {
            *reason = QStringLiteral("单引号不成对");
            return false;
        }
        fields->append(field);
    }
    // Fields past the fourth are accepted, and readLine ignores them.
    if (fields->size() < 4) {
        *reason = QStringLiteral("少于四个字段");
        return false;
    }
    return true;
}

bool readLine(const QString& line, ChineseScript script, KscLine* out, QString* reason) {
    QStringList fields;
    if (!quotedFields(line, &fields, reason)) return false;
    out->start = fields[0];
    out->end = fields[1];
    out->text = fields[2];
    out->durations = fields[3];
    int startSeconds = 0;
    int endSeconds = 0;
    if (!timeSeconds(out->start, &startSeconds) || !timeSeconds(out->end, &endSeconds)) {
        *reason = QStringLiteral("时间不是“分:秒”格式");
        return false;
    }
    // For start "00:10.200" and end "00:12.000": appear key "00:09", hide key "00:13", scroll key
    // "00:10", startMs 10200.
    out->appearKey = keyOf(startSeconds - 1);
    out->hideKey = keyOf(endSeconds + 1);
    out->scrollKey = out->start.left(5);
    out->startMs = kscTimeMilliseconds(out->start);

    if (!splitKscUnits(out->text, &out->units, reason)) return false;
    // Each comma-separated entry must be non-empty and all digits once trimmed. "+5" passes toInt
    // but fails the first-digit check.
    out->durationEntries = out->durations.split(QLatin1Char(','));
    for (const QString& entry : out->durationEntries) {
        const QString ms = entry.trimmed();
        bool ok = false;
        const int value = ms.toInt(&ok);
        if (ms.isEmpty()) {
            *reason = QStringLiteral("有空的时长");
            return false;
        }
        if (!ok || value < 0 || !isDigit(ms.at(0))) {
            *reason = QStringLiteral("时长“%1”不是毫秒数").arg(entry);
            return false;
        }
        out->milliseconds.push_back(value);
        // At 25 frames per second 500 ms is 12.5 frames, which halves to 12; 20 ms is 0.5, which
        // halves to 0.
        out->frames.push_back(framesForMilliseconds(value));
    }
    out->processedText = convertChineseScript(out->units.join(QString()), script);
    return true;
}

}  // namespace

long long roundHalfEven(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    // Division truncates toward zero, so a negative remainder is moved into [0, denominator) and
    // the quotient lowered by one. -5/2 gives quotient -3 with remainder 1, and the tie then
    // rounds to the even -2.
    long long remainder = numerator % denominator;
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    const long long twice = 2 * remainder;
    // Over half rounds up; exactly half rounds up only from an odd quotient, so 25/2 gives 12 and
    // 7/2 gives 4.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
    return quotient;
}

int framesForMilliseconds(long long milliseconds) { return int(roundHalfEven(milliseconds * kFramesPerSecond, 1000)); }

QString kscAppearKey(const QString& start) {
    int seconds = 0;
    return timeSeconds(start, &seconds) ? keyOf(seconds - 1) : QString();
}

QString kscHideKey(const QString& end) {
    int seconds = 0;
    return timeSeconds(end, &seconds) ? keyOf(seconds + 1) : QString();
}

QString kscScrollKey(const QString& start) { return start.left(5); }

long long kscTimeMilliseconds(const QString& field) {
    int seconds = 0;
    if (!timeSeconds(field, &seconds)) return -1;
    long long ms = seconds * 1000LL;
    // The fraction after "." (or ":"), its digits as far as they go.
    if (field.size() > 6 && (field[5] == QLatin1Char('.') || field[5] == QLatin1Char(':'))) {
        // The first digit counts x100 ms, the second x10, the third x1; later digits and anything
        // after a non-digit are ignored. So "01:02.5" gives 62500 and "01:02.1234" gives 62123.
        int scale = 100;
        for (qsizetype i = 6; i < field.size() && scale > 0 && isDigit(field[i]); ++i, scale /= 10)
            ms += (field[i].unicode() - '0') * scale;
    }
    return ms;
}

bool splitKscUnits(const QString& text, QStringList* units, QString* reason) {
    units->clear();
    bool inWord = false;
    QString word;
    // Iterating code points keeps a character outside the BMP as one unit rather than two
    // surrogates.
    for (const uint c : text.toUcs4()) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (c == '[') {
            if (inWord) {
                *reason = QStringLiteral("“[”后没有“]”");
                return false;
            }
            inWord = true;
            word.clear();
        } else if (c == ']') {
            if (!inWord) {
                *reason = QStringLiteral("“]”前没有“[”");
                return false;
            }
            inWord = false;
            // "[]" yields an empty unit; on failure the units found so far stay in the list.
            units->append(word);
        } else if (inWord) {
            word += ch;
        } else {
            units->append(ch);
        }
    }
    if (inWord) {
        *reason = QStringLiteral("“[”后没有“]”");
        return false;
    }
    return true;
}

KscFile parseKsc(const QString& text, ChineseScript script) {
    KscFile file;
    const QStringList lines = splitTextLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        // The prefix match is case-sensitive and leading blanks are not trimmed; other lines are
        // neither used nor reported.
        if (!lines[i].startsWith(kUsedLine)) continue;
        KscLine line;
        line.fileLine = i + 1;
        QString reason;
        if (!readLine(lines[i], script, &line, &reason)) {
            file.skipped.push_back({i + 1, reason});
            continue;
        }
        // A/B follows the count of kept lines, so a skipped line does not shift the pairing of
        // those after it.
        line.displayLine = file.lines.size() % 2 == 0 ? QLatin1Char('A') : QLatin1Char('B');
        file.lines.push_back(std::move(line));
    }
    return file;
}

bool readKscFile(const QString& path, ChineseScript script, KscFile* file, QString* error) {
    *file = KscFile();
    QString text;
    switch (readTextFile(path, kMaxLyricFileBytes, &text)) {
        case TextFileRead::CannotOpen:
            if (error) *error = QStringLiteral("无法打开卡拉OK歌词文件：%1").arg(readablePath(path));
            return false;
        case TextFileRead::TooLarge:
            if (error)
                *error = QStringLiteral("卡拉OK歌词文件太大（超过 4 MB），没有读取：%1").arg(readablePath(path));
            return false;
        case TextFileRead::Ok:
            break;
    }
    *file = parseKsc(text, script);
    // An LRC file that times its words plays as the karaoke lines it
    // describes.
    if (file->lines.empty() && file->skipped.empty()) *file = parseKsc(kscTextFromWordTimedLrc(text), script);
    // Only skipped lines still return true; the caller reports them through kscSkippedMessage.
    if (file->lines.empty() && file->skipped.empty()) {
        if (error)
            *error = QStringLiteral("卡拉OK歌词文件 %1 中没有卡拉OK歌词行（空文件或无法识别的内容）")
                         .arg(readablePath(path));
        return false;
    }
    return true;
}

QString kscSkippedMessage(const QString& path, const KscFile& file) {
    if (file.skipped.empty()) return QString();
    QStringList lines;
    // One line per skipped entry, in file order, under a heading naming the file and the count.
    for (const KscSkippedLine& s : file.skipped) lines << QStringLiteral("第 %1 行：%2").arg(s.fileLine).arg(s.reason);
    return QStringLiteral("卡拉OK歌词文件 %1 中有 %2 行无法读取，已跳过，其余歌词照常显示：\n%3")
        .arg(readablePath(path))
        .arg(file.skipped.size())
        .arg(lines.join(QLatin1Char('\n')));
}

}  // namespace kvm::audio
