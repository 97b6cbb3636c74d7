#pragma once

#include <QString>
#include <QStringList>

namespace kvm::audio {

inline const QString kKaraokeTable = QStringLiteral("suiListView_ksc");

// A new row of the karaoke table for a KSC file: white lines sung in blue,
// 黑体 25 bold, simplified characters.
QStringList kscRowCells(int rowNumber, const QString& path);

// Sub-items of a karaoke row (0 is the row caption).
enum KaraokeColumn {
    kKscName = 1,
    kKscColourName,
    kKscRenderColourName,
    kKscFont,
    kKscSize,
    kKscBold,
    kKscItalic,
    kKscUnderline,
    kKscPath,
    kKscColour,
    kKscRenderColour,
    kKscScript,
};

}  // namespace kvm::audio
