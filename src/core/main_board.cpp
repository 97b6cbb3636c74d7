/*
 * Gives the main and add-photos windows' fields their design texts through Board::define, one call
 * per field; the six extension fields take their names and texts from WorkPaths by index 1 to 6.
 */
#include "core/main_board.h"

#include "core/board.h"
#include "core/work_paths.h"

namespace kvm {

void defineMainBoard(Board& main) {
    for (int i = 1; i <= 6; ++i) main.define(WorkPaths::extensionFieldName(i), WorkPaths::defaultExtension(i));
    main.define(QStringLiteral("Edit_VCDSVCDDVD_leixing"), QStringLiteral("DVD"));
    main.define(QStringLiteral("Edit_VCDSVCDDVD_zhishi"), QStringLiteral("PAL"));
    main.define(QStringLiteral("Edit_huanmian_zhiliang"), QStringLiteral("gaoqing_huazhi"));
    main.define(QStringLiteral("Edit_tongbu_shezhi"), QStringLiteral("sui_zhaopian_tongbu"));
    main.define(QStringLiteral("Edit_jiemian"), QStringLiteral("kaishibuju"));
    main.define(QStringLiteral("Edit_Image_chakanxiangpian_T_or_F"), QStringLiteral("False"));
    // Any of these texts that later goes through Board::number must stay plain decimal digits, or
    // that call throws NotANumber.
    main.define(QStringLiteral("Edit_xiangpian_Width"), QStringLiteral("180"));
    main.define(QStringLiteral("Edit_xiangpian_Height"), QStringLiteral("180"));
    main.define(QStringLiteral("Edit_mobanleijia_sum"), QStringLiteral("0"));
    main.define(QStringLiteral("Edit_tubiao_liebiao"), QStringLiteral("tubiao"));
}

void defineAddPhotosBoard(Board& window) {
    window.define(QStringLiteral("Edit_Width"), QStringLiteral("1920"));
    window.define(QStringLiteral("Edit_height"), QStringLiteral("1080"));
    window.define(QStringLiteral("Edit_num_E"), QStringLiteral("0"));
    window.define(QStringLiteral("Edit_wj_1_jy_leijia"), QStringLiteral("0"));
    // These are only starting texts; a later setText runs a field's handler only when the text
    // differs.
    window.define(QStringLiteral("Edit_daoru_moban_kaishishiyong_kaiguan"), QStringLiteral("kai"));
}

}  // namespace kvm
