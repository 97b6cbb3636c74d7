#pragma once

#include <QString>

namespace kvm {

// "n / N" and the time left, as the production window shows them. The
// time left is projected from the frames made so far; it is left out
// until a first frame has been timed.
QString renderedFramesText(int done, int total);
QString timeLeftText(int done, int total, long long elapsedMs);
// What the second bar measures: "当前模板：k / n" (the ending template is
// the last).
QString templateProgressText(int number, int count);

}  // namespace kvm
