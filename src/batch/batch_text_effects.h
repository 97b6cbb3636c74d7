#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

#include "effects/text_effect_rows.h"

namespace kvm {
class Board;
}

namespace kvm::batch {

// One --text-effect value, "TEXT@mm:ss@EFFECT" with optional "@colour=#RRGGBB"
// (or a colour name such as "clRed"), "@font=NAME", "@size=N" (10 to 40),
// "@bold", "@italic", "@underline". EFFECT is a name the editor offers or a
// motion code. False with what is wrong in `error`.
bool parseTextEffect(const QString& value, effects::TextEffectInput* input, QString* error);

// Checks every --text-effect value, then adds them in order to the main
// window's text-effect table as the editor does. Returns 0, or 2 after naming
// the bad value on err (nothing is added then).
int applyTextEffects(const QStringList& values, Board& main, std::FILE* err);

}  // namespace kvm::batch
