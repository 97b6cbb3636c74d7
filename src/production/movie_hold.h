#pragma once

#include <QJsonObject>
#include <QString>

namespace kvm {

// Where a template's picture stands still (or may be made to): the
// longest run of movie frames that all show the same picture, among the
// frames a template shows before it hands over and after its first.
struct MovieHold {
    int from = 0;
    // Frames alike from `from` on; 1: no still run, but the picture may wait
    // at `from`, where it only drifts slowly; 0: it may wait nowhere.
    int length = 0;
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
