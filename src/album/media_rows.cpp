/*
 * Builds the cells of new music and lyric table rows from a file path and a playing time.
 * mediaName and mediaExtension split the readable file name, musicLengthText and musicFrames turn
 * milliseconds into the shown length and a frame count, and the two row functions put these in
 * column order, with kNone filling every cell that is not yet set.
 */
#include "album/media_rows.h"

#include <QFileInfo>

#include "album/clock_text.h"
#include "core/native_path.h"

namespace kvm::audio {

namespace {

const QString kNone = QStringLiteral("wu");

}  // namespace

QString mediaName(const QString& path) {
    // Counting UCS-4 code points makes a character outside the BMP count once rather than as a
    // surrogate pair. A name of four or fewer characters gives an empty string: "a.mp3" keeps "a",
    // while "x.mp" keeps nothing.
    const QList<uint> chars = readableFileName(path).toUcs4();
    const qsizetype keep = chars.size() > 4 ? chars.size() - 4 : 0;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), keep);
}

QString mediaExtension(const QString& path) {
    const QString name = readableFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // lastIndexOf takes only the final dot, so "a.b.lrc" gives ".lrc" and "song.MP3" gives ".MP3".
    return dot < 0 ? QString() : name.mid(dot);
}

QString musicLengthText(long long milliseconds) {
    // Integer division drops the spare milliseconds first: 125999 ms is 125 s, shown as
    // "00:02:05".
    const long long seconds = milliseconds / 1000;
    return QStringLiteral("00:") + twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

// Dividing before multiplying truncates to whole seconds: 2500 ms gives 2 x kFramesPerSecond, not
// 2.5 x.
long long musicFrames(long long milliseconds) { return milliseconds / 1000 * kFramesPerSecond; }

QStringList musicRowCells(int rowNumber, const QString& path, long long milliseconds) {
    return {QString::number(rowNumber),
            mediaName(path),
            mediaExtension(path),
            path,
            musicLengthText(milliseconds),
            QString::number(musicFrames(milliseconds)),
            kNone,
            kNone};
}

QStringList lyricRowCells(int rowNumber, const QString& path) {
    return {QString::number(rowNumber),
            mediaName(path),
            mediaExtension(path),
            path,
            kNone,
            kNone,
            QStringLiteral("clWhite"),
            QStringLiteral("16777215"),
            QStringLiteral("10"),
            QStringLiteral("黑体"),
            QStringLiteral("cuti"),
            kNone,
            kNone,
            QStringLiteral("juzhong"),
            QStringLiteral("xiamian")};
}

}  // namespace kvm::audio
