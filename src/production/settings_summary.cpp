/*
 * Counts the rows of five main-board tables and turns the quality, TV system and length keywords
 * into their captions for the information column.
 */
#include "production/settings_summary.h"

#include "core/board.h"

namespace kvm {

namespace {

// A missing table counts as zero rows.
int rows(const Board& main, const char* table) {
    const Table* t = main.findTable(QString::fromLatin1(table));
    return t ? t->count() : 0;
}

// The first matching keyword wins; no match, an empty value included, gives no caption.
std::optional<QString> pick(const QString& value, std::initializer_list<std::pair<const char*, const char*>> choices) {
    for (const auto& [keyword, caption] : choices)
        if (value == QLatin1String(keyword)) return QString::fromUtf8(caption);
    return std::nullopt;
}

}  // namespace

SettingsSummary summarizeSettings(const Board& main) {
    SettingsSummary s;
    s.photos = rows(main, "ListView_daoruxiangpian");
    s.music = rows(main, "ListView_daoru_yinyue");
    s.lyrics = rows(main, "ListView_daoru_LRC");
    s.textEffects = rows(main, "ListView_Label");
    s.pictureEffects = rows(main, "ListView_Image");
    s.quality = pick(main.text(QStringLiteral("Edit_huanmian_zhiliang")),
                     {{"yiban_huazhi", "一般画质"}, {"gaoqing_huazhi", "高清画质"}});
    s.tvSystem = pick(main.text(QStringLiteral("Edit_VCDSVCDDVD_zhishi")), {{"PAL", "PAL制式"}, {"NTSC", "NTSC制式"}});
    // Both music keywords, with or without beats, show the same caption.
    s.length = pick(main.text(QStringLiteral("Edit_tongbu_shezhi")), {{"sui_zhaopian_tongbu", "相片为准"}, {"sui_yinyue_tongbu", "音乐为准"}, {"sui_yinyue_jiepai", "音乐为准"}});
    return s;
}

}  // namespace kvm
