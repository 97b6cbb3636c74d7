#pragma once

#include <QString>

#include <vector>

namespace kvm {

class Board;
class WorkPaths;

inline const QString kProductionTable = QStringLiteral("ListView_moban_shiyong_shuliang");
inline const QString kProductionTableCopy = QStringLiteral("ListView_moban_shiyong_shuliang_2");

// Columns of the production template table (0 is the row caption).
enum ProductionColumn {
    kProductionNumber = 0,
    kProductionFolder,
    kProductionTemplateNumber,
    kProductionPhotoCount,
    kProductionAddress,
    kProductionOrientations,
    kProductionPictureNames,
    kProductionFrames,
    kProductionMovie,
};

// Builds the production table and its working copy from the photo table,
// one row per template folder 1 ... `Edit_mobanleijia_sum` that holds
// photos (a folder without photos has no movie and is left out). Returns
// the sum of the templates' frame counts.
int buildProductionTable(Board& main, Board& production, const WorkPaths& paths);

// The frames of each template the album will play, in playing order, as
// buildProductionTable will find them; the album lasts their sum plus the
// ending's frames.
std::vector<int> templateFrameCounts(const Board& main);

// The template folder number of each template the album plays, in playing
// order (the folder a photo row names in its folder column).
std::vector<int> playedTemplateFolders(const Board& main);

}  // namespace kvm
