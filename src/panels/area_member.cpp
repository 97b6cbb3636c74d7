/*
 * Builds the fixed description of each area once and answers small questions about an area from it
 * and from the main board. areaMember hands out a reference into a static three-entry array
 * indexed by the Area enum value. tileSize, thumbnailFile and selectedItem all read that array.
 * defineAreaFields puts the areas' hidden fields on the board, with each count starting at "0" and
 * each hover name empty.
 */
#include "panels/area_member.h"

#include <QFileInfo>

#include "core/board.h"
#include "core/work_paths.h"
#include "core/area_selection.h"

namespace kvm::panels {

namespace {

// Fills every name for one area in a switch. selectedField is set after the switch because it is
// derived from the area's own master table.
AreaMember makeMember(Area area) {
    AreaMember m;
    m.area = area;
    switch (area) {
        case Area::Photos:
            m.panel = QStringLiteral("Panel_xianshikuang");
            m.content = QStringLiteral("Panel_xianshikuang_daxiao");
            m.listView = QStringLiteral("suiListView_xiangpian_liebiao");
            m.masterTable = QStringLiteral("ListView_daoruxiangpian");
            m.tilePrefix = QStringLiteral("Imagem_");
            m.countField = QStringLiteral("Edit_xianshikuang_pailie");
            m.hoveredField = QStringLiteral("Edit_chakankongjian_shiyong_2");
            m.hoverFrame = QStringLiteral("Shape_xiangpian");
            m.selectionFrame = QStringLiteral("Shape_xiangpian_xuanzhong");
            m.scrollImages[0] = QStringLiteral("Image_jindutiao_0");
            m.scrollImages[1] = QStringLiteral("Image_jindutiao_1");
            m.scrollImages[2] = QStringLiteral("Image_jindutiao_2");
            m.thumbnailBase = QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_");
            m.previewCaption = QStringLiteral("        相片缩略图预览");
            m.defaultTile = QSize(180, 180);
            m.noSelection = QStringLiteral("没有选中相片文件！");
            m.tileHintName = QStringLiteral("TForm31");
            break;
        case Area::Music:
            m.panel = QStringLiteral("Panel_xianshikuang_yinyue");
            m.content = QStringLiteral("Panel_xianshikuang_daxiao_yinyue");
            m.listView = QStringLiteral("suiListView_yinyue_liebiao");
            m.masterTable = QStringLiteral("ListView_daoru_yinyue");
            m.tilePrefix = QStringLiteral("Imagemyinyue_");
            m.countField = QStringLiteral("Edit_xianshikuang_pailie_yinyue");
            m.hoveredField = QStringLiteral("Edit_chakankongjian_shiyong_yinyue2");
            m.hoverFrame = QStringLiteral("Shape_yinyue");
            m.selectionFrame = QStringLiteral("Shape_yinyue_xuanzhong");
            m.scrollImages[0] = QStringLiteral("Image_jindutiao_yinyue_0");
            m.scrollImages[1] = QStringLiteral("Image_jindutiao_yinyue_1");
            m.scrollImages[2] = QStringLiteral("Image_jindutiao_yinyue_2");
            m.thumbnailBase = QStringLiteral("smxcwjj/tp_wj/tp_slt_2/tp_slt_2_");
            m.previewCaption = QStringLiteral("        音乐缩略图预览");
            m.defaultTile = QSize(150, 150);
            m.noSelection = QStringLiteral("没有选中音乐文件！");
            m.tileHintName = QStringLiteral("TForm32");
            break;
        case Area::Lyrics:
            m.panel = QStringLiteral("Panel_xianshikuang_geci");
            m.content = QStringLiteral("Panel_xianshikuang_daxiao_geci");
            m.listView = QStringLiteral("suiListView_geci_liebiao");
            m.masterTable = QStringLiteral("ListView_daoru_LRC");
            m.tilePrefix = QStringLiteral("Imagemgeci_");
            m.countField = QStringLiteral("Edit_xianshikuang_pailie_geci");
            m.hoveredField = QStringLiteral("Edit_chakankongjian_shiyong_geci2");
            m.hoverFrame = QStringLiteral("Shape_geci");
            m.selectionFrame = QStringLiteral("Shape_geci_xuanzhong");
            m.scrollImages[0] = QStringLiteral("Image_jindutiao_geci_0");
            m.scrollImages[1] = QStringLiteral("Image_jindutiao_geci_1");
            m.scrollImages[2] = QStringLiteral("Image_jindutiao_geci_2");
            m.thumbnailBase = QStringLiteral("smxcwjj/tp_wj/tp_slt_3/tp_slt_3_");
            m.previewCaption = QStringLiteral("        歌词缩略图预览");
            m.defaultTile = QSize(150, 150);
            m.noSelection = QStringLiteral("没有选中歌词文件！");
            m.tileHintName = QStringLiteral("TForm33");
            break;
    }
    // selectionField takes the master table name, so each area's selection is tied to its own
    // table rather than to the list it shows.
    m.selectedField = selectionField(m.masterTable);
    return m;
}

}  // namespace

// The array is a function-local static, so it is built once on the first call, and the references
// it returns stay valid for the rest of the program.
const AreaMember& areaMember(Area area) {
    static const AreaMember members[3] = {makeMember(Area::Photos), makeMember(Area::Music),
                                          makeMember(Area::Lyrics)};
    // The enum's values 0, 1 and 2 are the array positions, matching the order in which the array
    // is built.
    return members[static_cast<int>(area)];
}

// Music and lyrics return their fixed size from the member. Photos read the width and height from
// the board instead.
QSize tileSize(const Board& main, Area area) {
    if (area != Area::Photos) return areaMember(area).defaultTile;
    long long w = 0, h = 0;
    // Each side falls back to 180 on its own when its field is not a decimal or lies outside
    // 1..1000. For example, width "250" with height "abc" gives 250 x 180.
    if (!parseDecimal(main.text(QStringLiteral("Edit_xiangpian_Width")), &w) || w <= 0 || w > 1000) w = 180;
    if (!parseDecimal(main.text(QStringLiteral("Edit_xiangpian_Height")), &h) || h <= 0 || h > 1000) h = 180;
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

// Resolves the area's thumbnail base plus the 1-based row number against the program folder. It
// tries ".png" first, then the extension paths.extension(4) gives. The first one that is an
// existing regular file wins, so row 3 of music tries tp_slt_2_3.png first. When neither exists
// the result is empty.
QString thumbnailFile(const WorkPaths& paths, Area area, int number) {
    const QString base = paths.path(areaMember(area).thumbnailBase + QString::number(number));
    // The imports write PNG files; a tile kept under the stored extension
    // between uses is read the same way.
    for (const QString& ext : {QStringLiteral(".png"), paths.extension(4)}) {
        const QString file = base + ext;
        if (QFileInfo(file).isFile()) return file;
    }
    return {};
}

// Reads the row chosen for the area's master table through the selection helpers. No selection, or
// one that is not valid, becomes -1.
int selectedItem(const Board& main, Area area) { return selectedRow(main, areaMember(area).masterTable).value_or(-1); }

// Defines the shared selection fields first. Then it defines the double-click field, using its own
// name as its starting text, and finally each area's count and hover fields.
void defineAreaFields(Board& main) {
    defineSelectionFields(main);
    main.define(QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo"), QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo"));
    for (Area a : {Area::Photos, Area::Music, Area::Lyrics}) {
        const AreaMember& m = areaMember(a);
        main.define(m.countField, QStringLiteral("0"));
        main.define(m.hoveredField, QString());
    }
}

}  // namespace kvm::panels
