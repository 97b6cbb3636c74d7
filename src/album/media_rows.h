#pragma once

#include <QString>
#include <QStringList>

namespace kvm::audio {

// File name without folder and without its last four characters (the
// ".mp3" / ".lrc" part), counted in characters, not bytes.
QString mediaName(const QString& path);
// Extension from the last dot of the file name, dot included, case kept;
// empty when the name has no dot.
QString mediaExtension(const QString& path);

// Playing time as the music table shows it: "00:" + minutes + ":" + seconds
// of the whole seconds, each with at least two digits; minutes are not
// wrapped at 60 (75 minutes 3 seconds reads "00:75:03").
QString musicLengthText(long long milliseconds);
// Frames the song lasts in the album: whole seconds x 25.
long long musicFrames(long long milliseconds);

// A new row of the music table `ListView_daoru_yinyue`: caption, name, type,
// path, length, frames, then "wu" for the bound lyric's token and name.
QStringList musicRowCells(int rowNumber, const QString& path, long long milliseconds);

// A new row of the lyric table `ListView_daoru_LRC`: caption, name, type,
// path, no binding, and the look a new lyric starts with (white bold 黑体
// of size 10, centred at the bottom).
QStringList lyricRowCells(int rowNumber, const QString& path);

}  // namespace kvm::audio
