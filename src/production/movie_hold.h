#pragma once

#include <QJsonObject>
#include <QString>

namespace kvm {

// The longest run of movie frames that all show the same picture, among
// the frames a template shows before it hands over.
struct MovieHold {
    int from = 0;
    int length = 0;  // 0 or 1: the movie never stands still
};

// From the movie's own description: a pair of neighbouring frames looks
// the same when no keyframed property changes between them and no layer
// starts or ends there. `shownFrames` is the template's length in the
// album: the hold ends before its hand-over frame (shownFrames - 2); frames
// past the movie's end repeat its last one. Precompositions, expressions
// and time remapping count as moving for as long as their layer lasts.
MovieHold findMovieHold(const QJsonObject& movie, int shownFrames);

// The same for a movie file, read once per file content and length and
// remembered for the process; no hold when it cannot be read.
MovieHold movieHoldOf(const QString& path, int shownFrames);

}  // namespace kvm
