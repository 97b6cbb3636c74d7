/*
 * Turns the batch tool's arguments into Options and checks how they combine. Value options take
 * the next argument, flag options set a field, and --photos, --music, --lrc and --ksc collect the
 * plain arguments that follow them. parseAlbumTime reads the mm:ss.xx times. After the loop the
 * written paths must have UTF-8 names and media paths are made absolute, then the options that
 * must go together are checked. Every failure puts a message in error and returns false.
 */
#include "batch/batch_options.h"

#include <QDir>
#include <QRegularExpression>

#include "core/native_path.h"
#include "production/disc_standard.h"

namespace kvm::batch {

// The help text, one string with a line for each option and the dump forms.
QString usage() {
    return QStringLiteral(
        "用法：kalvimo-batch [--program-folder DIR] [--seed N] [--open-album FILE] --photos FILE... [--music FILE...]\n"
        "                     [--lrc FILE...] [--save-album FILE]\n"
        "                     [--ksc FILE...] [--lyric-type shiyong_lrc|shiyong_ksc|shiyong_lrcksc] [--print-tables] [--print-crops]\n"
        "                     [--length photo|music] [--on-beat]\n"
        "                     [--keep-working-folders] [--verbose] [--write-frame-file]\n"
        "                     [--delete-photos I,J,... [--refill random|none]] [--crop ROW:X,Y,W,H]...\n"
        "                     [--text-effect TEXT@mm:ss@EFFECT[@...]]... [--picture-effect NAME@mm:ss]...\n"
        "                     [--kind VCD|SVCD|DVD|AVI|MP4|XLTP [--format JPG|BMP|TGA|PCX] [--system PAL|NTSC]\n"
        "                      [--quality yiban_huazhi|gaoqing_huazhi] [--size WxH] [--disc-image] --out PATH]\n"
        "                     [--frame-at mm:ss.xx --out FILE.png [--size WxH]]\n"
        "  --program-folder DIR  在这个程序文件夹中工作（默认：本程序所在的文件夹）\n"
        "  --seed N              模板抽取的种子，同样的种子做出同样的相册\n"
        "  --open-album FILE     从这个相册文件（.kvmalbum）开始；--photos 的相片加在它后面\n"
        "  --save-album FILE     把命令行做成的相册保存为相册文件\n"
        "  --photos FILE...      要导入的 JPEG 相片，按相册中的顺序\n"
        "  --music FILE...       相册的 MP3 歌曲，按顺序\n"
        "  --print-tables        以制表符分隔的文本打印相册的各个表格，及每个模板的开始帧和帧数\n"
        "  --length photo|music  相册长度：以相片时间长度为准（photo）或以音乐时间长度为准（music）\n"
        "  --on-beat             以音乐时间长度为准，照片随节拍切换\n"
        "  --print-crops         每张相片一行（制表符分隔）：行号、相片路径、相框大小 WxH、\n"
        "                        相框所取的相片区域 X,Y,W,H（按相片正向的像素）、auto（自动剪裁）或 manual（手动剪裁）\n"
        "  --kind KIND           制作相册：VCD、SVCD 或 DVD 的 MPEG，AVI，MP4（H.264 和 AAC），\n"
        "                        或序列图（XLTP）\n"
        "  --format F            序列图的图片格式（默认 JPG）\n"
        "  --system S            电视制式（默认 PAL）\n"
        "  --quality Q           画面质量（默认 gaoqing_huazhi）\n"
        "  --size WxH            输出尺寸，须是这种类型和画质提供的尺寸之一（默认：这种类型的默认尺寸）\n"
        "  --keep-working-folders  结束时保留工作文件夹，以便查看\n"
        "  --verbose             FFmpeg 自己的消息直接输出到终端，而不写入转换记录\n"
        "  --write-frame-file    同时把每一帧以 JPEG 写入帧文件 smxcwjj/tp_load/tp_load_1.rar\n"
        "                        （编码器从内存中取帧；加 --keep-working-folders 可保留它）\n"
        "  --out PATH            相册文件；XLTP 则是一个新文件夹\n"
        "  --disc-image          VCD、SVCD、DVD 为光盘尺寸时，在 --out 旁边同时写出光盘映像\n"
        "  --frame-at mm:ss.xx   不制作相册，只把相册在这一时刻的画面写成图片 --out（默认 1920x1080，可用 --size）\n"
        "                        （DVD：NAME_DVD/VIDEO_TS 和 NAME.iso；VCD、SVCD：NAME.bin 和 NAME.cue）\n"
        "  --delete-photos I,J   导入后删除这些相片行（从 1 数起），如“删除相片”一样\n"
        "  --refill random|none  被删除的相片与别的相片共用模板时：是否用相册中的相片填补它的位置\n"
        "  --crop ROW:X,Y,W,H    把第 ROW 张相片按这个矩形（相片像素）手动剪裁（可重复）\n"
        "  --text-effect \"TEXT@mm:ss@EFFECT[@colour=#RRGGBB][@font=NAME][@size=N][@bold][@italic][@underline]\"\n"
        "                        从 mm:ss 起飞过画面的文字特效（可重复）\n"
        "  --picture-effect \"NAME@mm:ss\"  从 mm:ss 起的画面特效或粒子特效（可重复）\n"
        "  --lrc FILE...         LRC 歌词，按顺序绑定到歌曲\n"
        "  --ksc FILE...         KSC 卡拉OK歌词；第 k 个卡拉OK文件配第 k 首歌\n"
        "  --lyric-type T        两种歌词都有时相册显示哪一种（默认 shiyong_lrcksc）\n"
        "      kalvimo-batch --dump-lrc FILE [--lookup mm:ss[.xx]]...\n"
        "      kalvimo-batch --dump-ksc FILE [--jianti|--fanti]\n"
        "  --dump-lrc FILE       打印 LRC 读取器从 FILE 得到的时间歌词表、所用的偏移，\n"
        "                        以及每个 --lookup 时刻显示的歌词行\n"
        "  --dump-ksc FILE       打印 KSC 读取器从 FILE 得到的歌词行和单元\n");
}

namespace {

// An exact, case-sensitive match against the allowed spellings, so vcd or Mp4 is refused.
bool oneOf(const QString& value, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == QLatin1String(a)) return true;
    return false;
}

}  // namespace

// Takes 1 to 4 minute digits, 1 or 2 second digits below 60, and up to three fraction digits, with
// surrounding spaces trimmed. For example 1:05 gives 65000, 1:05.5 gives 65500 and 1:05.25 gives
// 65250. Any other form, or seconds of 60 or more, gives nullopt.
std::optional<long long> parseAlbumTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,4}):(\\d{1,2})(?:\\.(\\d{1,3}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const long long seconds = m.captured(2).toLongLong();
    if (seconds >= 60) return std::nullopt;
    // Padding before taking three digits makes the fraction a decimal part rather than a count: .5
    // means 500 ms, not 5.
    const QString fraction = (m.captured(3) + QStringLiteral("000")).left(3);
    return (m.captured(1).toLongLong() * 60 + seconds) * 1000 + fraction.toLongLong();
}

bool parseOptions(const QStringList& args, Options* options, QString* error) {
    // A list option sets this, and plain arguments are added to it until another option clears it.
    // A plain argument when no list is set is an error.
    QStringList* list = nullptr;  // the option that takes the following file names
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option takes a value only when its exact name is in this table. Each name needs its
        // own branch below, because the last branch stores the value as out.
        static const char* const valued[] = {"--program-folder", "--seed", "--kind", "--format", "--system",
                                             "--quality", "--size", "--out", "--lyric-type", "--dump-lrc",
                                             "--lookup", "--dump-ksc", "--delete-photos", "--refill", "--crop",
                                             "--text-effect", "--picture-effect", "--open-album", "--save-album",
                                             "--frame-at", "--length"};
        bool takesValue = false;
        for (const char* v : valued) takesValue = takesValue || a == QLatin1String(v);
        if (takesValue) {
            // A value option given as the last argument is an error.
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 后面缺少取值").arg(a);
                return false;
            }
            // The next argument is taken as the value even when it begins with --: --out --verbose
            // sets out to --verbose. A repeated single-value option keeps its last value.
            const QString value = args[++i];
            if (a == QLatin1String("--seed")) {
                bool ok = false;
                // Any text that toUInt cannot read as an unsigned number is refused.
                const unsigned seed = value.toUInt(&ok);
                if (!ok) {
                    *error = QStringLiteral("--seed 需要一个整数，而不是“%1”").arg(value);
                    return false;
                }
                options->seed = seed;
            } else if (a == QLatin1String("--program-folder")) {
                options->programFolder = value;
            } else if (a == QLatin1String("--kind")) {
                if (!oneOf(value, {"VCD", "SVCD", "DVD", "AVI", "MP4", "XLTP"})) {
                    *error = QStringLiteral("未知的相册格式“%1”（可用 VCD、SVCD、DVD、AVI、MP4、XLTP）").arg(value);
                    return false;
                }
                options->kind = value;
            } else if (a == QLatin1String("--format")) {
                if (!oneOf(value, {"JPG", "BMP", "TGA", "PCX"})) {
                    *error = QStringLiteral("未知的图片格式“%1”（可用 JPG、BMP、TGA、PCX）").arg(value);
                    return false;
                }
                options->format = value;
            } else if (a == QLatin1String("--system")) {
                if (!oneOf(value, {"PAL", "NTSC"})) {
                    *error = QStringLiteral("未知的电视制式“%1”（可用 PAL、NTSC）").arg(value);
                    return false;
                }
                options->system = value;
            } else if (a == QLatin1String("--quality")) {
                if (!oneOf(value, {"yiban_huazhi", "gaoqing_huazhi"})) {
                    *error = QStringLiteral("未知的画面质量“%1”（可用 yiban_huazhi、gaoqing_huazhi）").arg(value);
                    return false;
                }
                options->quality = value;
            } else if (a == QLatin1String("--size")) {
                // 1280x720 gives 1280 by 720. A missing or extra x, a side that is not a number,
                // or a side that is zero or negative fails. An upper-case X does not count as the
                // separator.
                const QStringList wh = value.split(QLatin1Char('x'));
                bool okW = false, okH = false;
                if (wh.size() == 2) options->size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
                if (!okW || !okH || options->size.isEmpty()) {
                    *error = QStringLiteral("--size 需要“宽x高”，而不是“%1”").arg(value);
                    return false;
                }
            } else if (a == QLatin1String("--length")) {
                if (!oneOf(value, {"photo", "music"})) {
                    *error = QStringLiteral("未知的相册长度“%1”（可用 photo、music）").arg(value);
                    return false;
                }
                options->length = value;
            } else if (a == QLatin1String("--lyric-type")) {
                if (!oneOf(value, {"shiyong_lrc", "shiyong_ksc", "shiyong_lrcksc"})) {
                    *error = QStringLiteral("未知的歌词类型“%1”（可用 shiyong_lrc、shiyong_ksc、shiyong_lrcksc）").arg(value);
                    return false;
                }
                options->lyricType = value;
            } else if (a == QLatin1String("--dump-lrc")) {
                options->dumpLrc = value;
            } else if (a == QLatin1String("--lookup")) {
                options->lookups << value;
            } else if (a == QLatin1String("--dump-ksc")) {
                options->dumpKsc = value;
            } else if (a == QLatin1String("--delete-photos")) {
                // Each comma-separated part is trimmed and must be a whole number of at least 1.
                // Rows are added to those of earlier --delete-photos options, and duplicates are
                // kept as given.
                for (const QString& part : value.split(QLatin1Char(','))) {
                    bool ok = false;
                    const int row = part.trimmed().toInt(&ok);
                    if (!ok || row < 1) {
                        *error = QStringLiteral("--delete-photos 需要用逗号隔开的相片序号 1、2、……，而不是“%1”")
                                     .arg(value);
                        return false;
                    }
                    options->deletePhotos << row;
                }
            } else if (a == QLatin1String("--refill")) {
                if (!oneOf(value, {"random", "none"})) {
                    *error = QStringLiteral("未知的补位方式“%1”（可用 random、none）").arg(value);
                    return false;
                }
                options->refill = value;
            } else if (a == QLatin1String("--open-album")) {
                // The album paths are stored as typed. They are not made absolute like the media.
                options->openAlbum = value;
            } else if (a == QLatin1String("--save-album")) {
                options->saveAlbum = value;
            } else if (a == QLatin1String("--crop")) {
                // --crop, --text-effect and --picture-effect are kept as written and may repeat;
                // their contents are not parsed here.
                options->crops << value;
            } else if (a == QLatin1String("--text-effect")) {
                options->textEffects << value;
            } else if (a == QLatin1String("--picture-effect")) {
                options->pictureEffects << value;
            } else if (a == QLatin1String("--frame-at")) {
                options->frameAtMs = parseAlbumTime(value);
                if (!options->frameAtMs) {
                    *error = QStringLiteral("--frame-at 需要“分:秒”或“分:秒.百分秒”，而不是“%1”").arg(value);
                    return false;
                }
            } else {
                // Only --out reaches this branch, since every other option in the table has a
                // branch of its own.
                options->out = value;
            }
            // A value option ends any file list, so plain arguments after it are extra unless a
            // new list option comes first.
            list = nullptr;
        } else if (a == QLatin1String("--photos")) {
            list = &options->photos;
        } else if (a == QLatin1String("--music")) {
            list = &options->music;
        } else if (a == QLatin1String("--lrc")) {
            list = &options->lrc;
        } else if (a == QLatin1String("--ksc")) {
            list = &options->ksc;
        } else if (a == QLatin1String("--jianti") || a == QLatin1String("--fanti")) {
            // Whichever of --jianti and --fanti comes last wins.
            options->traditional = a == QLatin1String("--fanti");
            list = nullptr;
        } else if (a == QLatin1String("--print-tables")) {
            options->printTables = true;
            list = nullptr;
        } else if (a == QLatin1String("--on-beat")) {
            options->onBeat = true;
            list = nullptr;
        } else if (a == QLatin1String("--print-crops")) {
            options->printCrops = true;
            list = nullptr;
        } else if (a == QLatin1String("--keep-working-folders")) {
            options->keepWorkingFolders = true;
            list = nullptr;
        } else if (a == QLatin1String("--verbose")) {
            options->verbose = true;
            list = nullptr;
        } else if (a == QLatin1String("--write-frame-file")) {
            options->writeFrameFile = true;
            list = nullptr;
        } else if (a == QLatin1String("--disc-image")) {
            options->discImage = true;
            list = nullptr;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("未知的选项 %1").arg(a);
            return false;
        } else if (list) {
            list->append(a);
        } else {
            *error = QStringLiteral("多余的参数“%1”").arg(a);
            return false;
        }
    }
    // Files the tool writes or opens through Qt alone (the album file, the
    // output, the program folder) keep to UTF-8 names; only the media it
    // reads are opened by their bytes.
    const std::pair<const char*, QString> named[] = {{"--program-folder", options->programFolder},
                                                     {"--open-album", options->openAlbum},
                                                     {"--save-album", options->saveAlbum},
                                                     {"--out", options->out}};
    for (const auto& [option, path] : named)
        if (hasRawBytes(path)) {
            *error = QStringLiteral("%1 的路径“%2”不是 UTF-8 编码，请换一个用 UTF-8 命名的位置")
                         .arg(QLatin1String(option), readablePath(path));
            return false;
        }
    // Media are kept by where they are, not by how they were typed: an album
    // saved with "fx/p1.jpg" must find it when opened from another folder.
    for (QStringList* media : {&options->photos, &options->music, &options->lrc, &options->ksc})
        for (QString& file : *media) {
            // An empty name joined to the current folder would clean to the folder itself, so it
            // is refused.
            if (file.isEmpty()) {
                *error = QStringLiteral("文件名不能为空");
                return false;
            }
            // A relative name is joined to the current folder and cleaned: fx/../p1.jpg run in
            // /home/a becomes /home/a/p1.jpg. An absolute name is left exactly as typed.
            if (!QDir::isAbsolutePath(file)) file = QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + file);
        }
    // The dump runs and libraryOnly need no photos, output or kind, so the checks below are
    // skipped for them.
    const bool dumping = !options->dumpLrc.isEmpty() || !options->dumpKsc.isEmpty();
    if (dumping || options->libraryOnly) return true;
    // The album needs photos from somewhere: --photos, an album file, or both.
    if (options->photos.isEmpty() && options->openAlbum.isEmpty()) {
        *error = QStringLiteral("没有给出相片（--photos）或相册文件（--open-album）");
        return false;
    }
    // --frame-at writes one picture instead of an album, so it needs --out and must not have
    // --kind. The kind and disc checks below do not apply to it.
    if (options->frameAtMs) {
        if (!options->kind.isEmpty()) {
            *error = QStringLiteral("--frame-at 不能和 --kind 一起使用");
            return false;
        }
        if (options->out.isEmpty()) {
            *error = QStringLiteral("--frame-at 需要同时给出 --out（图片文件）");
            return false;
        }
        return true;
    }
    // --kind and --out must come as a pair; either one without the other is refused.
    if (!options->kind.isEmpty() && options->out.isEmpty()) {
        *error = QStringLiteral("--kind 需要同时给出 --out");
        return false;
    }
    if (options->kind.isEmpty() && !options->out.isEmpty()) {
        *error = QStringLiteral("--out 需要同时给出 --kind");
        return false;
    }
    if (options->discImage) {
        // Only the disc standard's stream can be authored for a disc player.
        const std::optional<QSize> disc = discStandardSize(options->kind, options->system);
        // Without a disc size for this kind and system, there is no disc stream for --disc-image
        // to author.
        if (!disc) {
            *error = QStringLiteral("--disc-image 只能用于 --kind VCD、SVCD 或 DVD");
            return false;
        }
        // An unset --size passes and is left unset. A given size must equal the disc size exactly.
        // The arg calls fill %1 to %6 in call order: the disc size, then the kind and system, then
        // the given size.
        if (options->size.isValid() && options->size != *disc) {
            *error = QStringLiteral("--disc-image 需要 %3 %4 光盘的大小 %1x%2，而不是 %5x%6")
                         .arg(disc->width())
                         .arg(disc->height())
                         .arg(options->kind, options->system)
                         .arg(options->size.width())
                         .arg(options->size.height());
            return false;
        }
    }
    return true;
}

}  // namespace kvm::batch
