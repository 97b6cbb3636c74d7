#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "photos/crop_geometry.h"

namespace kvm {
class Board;
class DrawSource;
class Table;
class WorkPaths;
}  // namespace kvm

namespace kvm::photos {

// "更换模板…": another template of the library for the template instance a
// photo belongs to. The instance keeps its photos and its folder number;
// every other instance, its folder and its rows stay as they are.

// How many photos of each orientation a template takes or an instance holds.
struct PhotoKinds {
    int landscape = 0;
    int portrait = 0;
    int either = 0;  // slots for a photo of any orientation ("shuheng")
    int total() const { return landscape + portrait + either; }
};

// A template of the library as the chooser offers it.
struct TemplateOffer {
    int row = -1;        // row of the template table
    QString name;        // the movie package's name without its extension
    QString type;        // "模板类型"
    PhotoKinds kinds;
    int frames = 0;
    bool fits = false;   // takes exactly the instance's photos
    bool current = false;
    QString note;        // for one that does not fit: what would have to change
};

// The template's name: its movie package's file name without the extension.
QString templateName(const Table& templates, int row);
// The template table row of `name` (its name, or its "模板类型" when only one
// template has it); -1 when there is none.
int findTemplate(const Table& templates, const QString& name);
PhotoKinds templateSlots(const Table& templates, int row);
// The photo rows of the instance photo row `photoRow` belongs to, in album order.
std::vector<int> instanceRows(const Table& photos, int photoRow);
PhotoKinds instancePhotos(const Table& photos, int photoRow);
bool kindsFit(const PhotoKinds& kinds, const PhotoKinds& photos);

// The slot (0-based) each photo row of `rows` takes in a template whose
// slots have `orientations`, in the same order; -1 where none is left. A
// photo takes the next slot of its own orientation, then one for either.
std::vector<int> slotsFor(const Table& photos, const std::vector<int>& rows, const QStringList& orientations);

// The templates of the library for the instance of `photoRow`: only those
// that fit, or all of them (each with a note of what does not fit).
std::vector<TemplateOffer> templateOffers(const Board& main, int photoRow, bool all);

// Gives the instance of `photoRow` the template of template-table row
// `templateRow`: the movie is expanded again, the photos are cropped to the
// new slots (a crop chosen by hand is kept where the slot keeps its
// proportions). False with a message for the user; the album is then as it was.
bool changeTemplate(Board& main, const WorkPaths& paths, int photoRow, int templateRow, const CropSettings& crop,
                    QString* error);

// "随机换一个": a fitting template other than the instance's own, drawn from
// `draws`; -1 with a message when there is none.
int drawOtherTemplate(const Board& main, int photoRow, DrawSource& draws, QString* error);

}  // namespace kvm::photos
