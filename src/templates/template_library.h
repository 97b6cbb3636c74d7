#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kvm {

class Board;
class WorkPaths;

namespace library {

// Every template description carries this word under [l_x_w_j_s_y]
// l_x_w_j_s_y; anything else is a foreign or damaged description.
inline const QString kMarkerSection = QStringLiteral("l_x_w_j_s_y");
inline const QString kMarkerKey = QStringLiteral("l_x_w_j_s_y");
inline const QString kMarkerWord = QStringLiteral("kvm2017");

inline const QString kDescriptionFolder = QStringLiteral("smxcwjj/wj_0_or_2/wjj_02");
inline const QString kMovieFolder = QStringLiteral("smxcwjj/wj_0_or_2/wjj_01");
inline const QString kScratchFolder = QStringLiteral("smxcwjj/wj_0_or_2/wjj_00_j_y/");

// Names of the scan lists and tables on the main board.
inline const QString kScanList = QStringLiteral("ListBox_saomiaomobanwenjian");
inline const QString kNumberingList = QStringLiteral("ListBox_saomiaomobanwenjian_bianhao");
inline const QString kDescriptionList = QStringLiteral("ListBox_saomiaomobanwenjian_ini");
inline const QString kMovieList = QStringLiteral("ListBox_saomiaomobanwenjian_swf");
inline const QString kTemplateTable = QStringLiteral("ListView_mobancanshu");
inline const QString kLandscapeTable = QStringLiteral("ListView_hengzhaopian");
inline const QString kPortraitTable = QStringLiteral("ListView_shuzhaopian");
inline const QString kAdvancedTable = QStringLiteral("ListView_gaojimoban");

// Column positions (0 = caption) shared by the template and orientation tables.
enum Column {
    kColType = 0,
    kColCategory,
    kColSlotCount,
    kColWidths,
    kColHeights,
    kColOrientations,
    kColPictureNames,
    kColMoviePath,
    kColClass,
    kColNumber,
    kColLandscapeSlots,  // orientation tables only
    kColPortraitSlots,   // orientation tables only
    kColFrameCount,      // orientation tables; the template table keeps it at 10
};
constexpr int kTemplateTableFrameColumn = 10;

// Packages with extension ".rar" or ".RAR" below `folder`, depth first,
// names sorted within each folder so the order does not depend on the
// file system.
QStringList findPackages(const QString& folder);

// True when a template movie package expands through all its layers; the
// expanded bytes are not kept.
bool movieExpands(const QString& movie, QString* error);

// Problems worth one message to the user; the program goes on either way.
struct Report {
    QStringList problems;
};

// "读取模板参数": scan both library folders into the scan lists.
// False when the scratch folder could not be created.
bool scan(Board& main, const WorkPaths& paths, Report* report, const std::function<void()>& pump = {});
// "解压全部模板": expand and read every description into the template table.
void readDescriptions(Board& main, Report* report);
// "处理模板1": classify templates into the orientation tables.
void classify(Board& main);
// "处理模板2": count landscape and portrait slots per orientation row.
void countSlots(Board& main);

// The four steps in order, as start-up runs them.
Report load(Board& main, const WorkPaths& paths, const std::function<void()>& pump = {});

// The message shown to the user for a report, empty when all went well.
QString reportMessage(const Report& report);

// Column captions of the tables, for list views and printing.
QStringList templateTableCaptions();
QStringList orientationTableCaptions();

}  // namespace library
}  // namespace kvm
