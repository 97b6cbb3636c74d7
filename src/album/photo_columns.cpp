/*
 * Returns the header captions of the photo and processing tables and of the visible photo list,
 * building them anew on each call.
 */
#include "album/photo_columns.h"

namespace kvm::photos {

QStringList photoTableCaptions() {
    // The 23 captions follow the Column enum, so caption i heads column i and their count equals
    // kColumnCount. A new column therefore needs its caption here at the same place.
    return {QStringLiteral("序号"),         QStringLiteral("位置"),
            QStringLiteral("文件名"),       QStringLiteral("类型"),
            QStringLiteral("相片宽度"),     QStringLiteral("相片高度"),
            QStringLiteral("竖照or横照"),   QStringLiteral("模板文件夹"),
            QStringLiteral("对应主模板编号"), QStringLiteral("图片名称(测试使用)"),
            QStringLiteral("对应模板所需照片数量"), QStringLiteral("图片名称"),
            QStringLiteral("模板地址"),     QStringLiteral("所需照片_宽度尺寸"),
            QStringLiteral("所需照片_高度尺寸"), QStringLiteral("模板_相片宽度"),
            QStringLiteral("模板_相片高度"), QStringLiteral("模板_竖照横照"),
            QStringLiteral("模板_相片JPG名称"), QStringLiteral("模板swf总帧数"),
            QStringLiteral("suoluotu_wancheng"), QStringLiteral("jiancai_wancheng"),
            QStringLiteral("剪裁区域")};
}

QStringList photoListCaptions() {
    // The list has only eight captions in its own order, with the file location last, so its
    // columns are not numbered like the table's.
    return {QStringLiteral("序号"),     QStringLiteral("文件名"),   QStringLiteral("类型"),
            QStringLiteral("相片宽度"), QStringLiteral("相片高度"), QStringLiteral("竖照或横照"),
            QStringLiteral("模板绑定"), QStringLiteral("文件位置")};
}

}  // namespace kvm::photos
