#pragma once

#include <QByteArray>
#include <QString>

namespace kvm::audio {

// Playing time of an MP3 file in milliseconds (truncated), from the MPEG
// audio frames it holds: every frame's sample count is added up, so VBR
// files and files with large ID3 tags measure exactly, with no estimate from
// the bit rate. Nothing is decoded. False, with a message naming the file,
// when the file cannot be opened or holds no MPEG audio frames.
bool measureMp3Length(const QString& path, long long* milliseconds, QString* error);

// The same measure of a song already in memory; `name` is the file named in
// the message.
bool measureMp3Bytes(const QByteArray& bytes, const QString& name, long long* milliseconds, QString* error);

}  // namespace kvm::audio
