#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kvm {

class Board;
class DrawSource;
class WorkPaths;

namespace photos {

// Whether deleting a photo takes its template instance with it, or leaves a
// slot that another photo must fill first.
enum class DeletionNeed {
    RemovesInstance,  // the photo's template has one slot, or no other photo shares the instance
    Refill,           // other photos share the instance: the slot needs a photo
};
DeletionNeed deletionNeed(const Board& main, int row);

// Deletes photo rows (0-based) whose instances go with them: instance
// folders, tile pictures and rows go, the later ones are renumbered
// (panels::deleteMediaRows). False with a message for the user when a
// working file could not be renamed; then nothing changed.
bool deletePhotos(Board& main, const WorkPaths& paths, const std::vector<int>& rows, QString* problem);

// The album photos that can fill row `row`'s slot: the photos of the same
// orientation, the photo being deleted left out (filling its own slot with
// it would keep the deleted photo in the album).
std::vector<int> refillCandidates(const Board& main, int row);

// The refill choice "确定删除": a candidate drawn at random fills the slot.
// Returns the row drawn, or -1 (and *problem says so) when no other photo
// of that orientation exists; the album then stays as it was.
int refillFromRandomPhoto(Board& main, const WorkPaths& paths, DrawSource& draws, int row, QString* problem,
                          bool bySubject = false);

// Album photo `source` fills row `row`'s slot, then row `row` goes; the
// instance keeps its folder. False with a message when nothing changed.
// `bySubject`: a sized slot keeps the photo's faces or detail ("按人脸和主体剪裁")
// instead of its top-left part; here and in the refills below.
bool refillFromAlbumPhoto(Board& main, const WorkPaths& paths, int row, int source, QString* problem,
                          bool bySubject = false);

// A photo file `file` from disk, of the same orientation, takes over row
// `row`: it is read and measured as an import reads it, its slot picture
// and its own tile picture are drawn, it becomes the last row, and row
// `row` goes. An unreadable file or one of the other orientation changes
// nothing; *problem says why.
bool refillFromNewPhoto(Board& main, const WorkPaths& paths, int row, const QString& file, QString* problem,
                        bool bySubject = false);

// Why photo file `file` cannot take over row `row` (unreadable, or not of
// the row's orientation); empty when it can.
QString newPhotoProblem(const Board& main, int row, const QString& file);

// How a photo that shares its template gets its slot filled; asked once for
// each such photo.
struct RefillAnswer {
    enum Kind { Keep, Random, AlbumPhoto, NewPhoto } kind = Keep;
    int row = -1;   // AlbumPhoto
    QString file;   // NewPhoto
};
using RefillAsk = std::function<RefillAnswer(int row)>;

// What a deletion of selected photos came to.
struct DeletionReport {
    QStringList messages;   // what the user must be told
    std::vector<int> kept;  // rows (numbered as before) that stayed
    bool failed = false;    // a working file could not be changed
};

// "删除相片" on selected rows (0-based, as they are before any deletion):
// from the last to the first, a photo alone in its instance goes at once,
// one that shares it goes as `ask` answers. A row that fails stays whole
// and the others go on.
DeletionReport deleteSelectedPhotos(Board& main, const WorkPaths& paths, DrawSource& draws, std::vector<int> rows,
                                    const RefillAsk& ask, bool bySubject = false);

// "全部删除": every photo goes, the template folder counter is "0", the
// tables the imports fill are empty and the tile and template working
// folders are empty again, so the next import is a first import. When a
// working folder cannot be replaced by an empty one nothing changes.
bool deleteAllPhotos(Board& main, const WorkPaths& paths, QString* problem);

}  // namespace photos
}  // namespace kvm
