#pragma once

#include <QString>

namespace kvm::audio {

// The lyric-type choice of the window "歌词类型选择" (`TForm49`), kept in its
// field `Edit1_shiyong_lrc_or_ksc`.
inline const QString kLyricTypeField = QStringLiteral("Edit1_shiyong_lrc_or_ksc");
inline const QString kUseLrc = QStringLiteral("shiyong_lrc");
inline const QString kUseKaraoke = QStringLiteral("shiyong_ksc");
inline const QString kUseBoth = QStringLiteral("shiyong_lrcksc");

// What the window selects every time it is shown.
inline const QString kLyricTypeDefault = kUseBoth;

// The album has songs and karaoke files, so the user chooses before production.
bool asksLyricType(int musicRows, int karaokeRows);

// Karaoke lines are drawn for songs and karaoke files when the choice allows them.
bool drawsKaraoke(int musicRows, int karaokeRows, const QString& choice);

// LRC lines are drawn for songs and lyric files unless karaoke files exist
// and the choice is karaoke only.
bool drawsLrc(int musicRows, int lyricRows, int karaokeRows, const QString& choice);

}  // namespace kvm::audio
