#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace kvm {

// The picture size of the stream a disc player plays for a disc kind ("VCD",
// "SVCD", "DVD") and TV system ("PAL", "NTSC"): 352 x 288 / 352 x 240,
// 480 x 576 / 480 x 480, 720 x 576 / 720 x 480. None for other kinds and
// systems.
std::optional<QSize> discStandardSize(const QString& kind, const QString& tvSystem);
// The chosen size is the disc standard's: the album becomes a disc stream
// and a disc image.
bool isDiscStandardSize(const QString& kind, const QString& tvSystem, QSize size);

// The longest album, in seconds, whose stream fits the kind's disc: a 4.7 GB
// DVD, an 80-minute CD for VCD and SVCD. 0 for other kinds.
int discCapacitySeconds(const QString& kind);
// Bytes the disc holds: what the image may take.
long long discCapacityBytes(const QString& kind);
// What the make command says before production when an album of
// `albumFrames` (25 a second) does not fit the disc; empty when it fits.
QString discTooLongMessage(const QString& kind, long long albumFrames);

}  // namespace kvm
