#pragma once

#include <QString>

namespace kvm::audio {

enum class ChineseScript { Simplified, Traditional };

// The karaoke row's 简体或繁体 cell: "fanti" is traditional, anything else
// (the default "jianti") simplified.
ChineseScript chineseScriptFromCell(const QString& cell);

// Maps every character to its simplified or traditional form, one character
// for one (OpenCC's character tables, no phrase rules), so a karaoke line
// keeps its character count and its units stay where they were measured.
// Characters without a mapping, Latin text included, stay as they are. When
// OpenCC's tables cannot be loaded the text comes back unchanged.
QString convertChineseScript(const QString& text, ChineseScript script);

// False, with OpenCC's reason, when the character tables cannot be loaded.
bool chineseScriptTablesAvailable(QString* error);

}  // namespace kvm::audio
