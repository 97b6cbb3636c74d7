#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kvm {

class Board;
class DrawSource;
class WorkPaths;

namespace matching {

inline const QString kLandscapeCandidates = QStringLiteral("ListView_hengzhaopian_suijishu");
inline const QString kPortraitCandidates = QStringLiteral("ListView_shuzhaopian_suijishu");
inline const QString kLandscapeFallback = QStringLiteral("ListView_hengzhaopian_suijishu_wei_1");
inline const QString kPortraitFallback = QStringLiteral("ListView_shuzhaopian_suijishu_wei_1");
inline const QString kCounter = QStringLiteral("Edit_mobanleijia_sum");
// Fields of the add-photos window's board.
inline const QString kScratchCounter = QStringLiteral("Edit_wj_1_jy_leijia");
inline const QString kFolderPrefix = QStringLiteral("Edit_str_mulu1");
inline const QString kFirstImport = QStringLiteral("Edit_daoru_moban_kaishishiyong_kaiguan");

// Fills the candidate tables for an import of `photoCount` photos.
void buildCandidateTables(Board& main, int photoCount);

// Assigns every row of the processing table to a template slot and appends
// it to the photo table. A photo for whose orientation there is no template
// is not appended; its path is returned with the reason.
QStringList matchPhotos(Board& main, DrawSource& draws, const std::function<void()>& step = {});

// Expands the movies of the photos not yet tiled into their instance
// folders and the ending template. Returns problems for the user.
QStringList prepareTemplateFolders(Board& main, Board& importWindow, const WorkPaths& paths,
                                   const std::function<void()>& pump = {});

}  // namespace matching
}  // namespace kvm
