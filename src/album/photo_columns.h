#pragma once

#include <QString>
#include <QStringList>

namespace kvm::photos {

inline const QString kPhotoTable = QStringLiteral("ListView_daoruxiangpian");
inline const QString kProcessingTable = QStringLiteral("ListView_daoruxiangpianchuli");
inline const QString kPhotoList = QStringLiteral("suiListView_xiangpian_liebiao");

// Columns of the photo and processing tables, 0-based (0 is the row caption "序号").
enum Column {
    kNumber = 0,
    kPath,
    kName,
    kExtension,
    kWidth,
    kHeight,
    kOrientation,   // "heng_zhao" / "shu_zhao"
    kFolder,        // template folder number n
    kTemplateNumber,
    kMark,          // assignment mark, empty = not assigned
    kTemplatePhotoCount,
    kSlotPicture,   // "picture_" + k
    kMoviePackage,
    kSlotWidth,
    kSlotHeight,
    kWidthList,
    kHeightList,
    kOrientationList,
    kPictureNameList,
    kFrameCount,
    kTileState,     // "jiancai_no" / "jiancai_yes"
    kCropState,
    kChosenCrop,    // "X,Y,W,H" chosen in "相片剪裁", photo pixels upright; empty = automatic crop
};
constexpr int kColumnCount = 23;

QStringList photoTableCaptions();
QStringList photoListCaptions();

inline const QString kLandscape = QStringLiteral("heng_zhao");
inline const QString kPortrait = QStringLiteral("shu_zhao");
inline const QString kNotDone = QStringLiteral("jiancai_no");
inline const QString kDone = QStringLiteral("jiancai_yes");

}  // namespace kvm::photos
