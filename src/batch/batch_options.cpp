#include "batch/batch_options.h"

#include "production/disc_standard.h"

namespace kvm::batch {

QString usage() {
    return QStringLiteral(
        "usage: kalvimo-batch [--program-folder DIR] [--seed N] [--open-album FILE] --photos FILE... [--music FILE...]\n"
        "                     [--lrc FILE...] [--save-album FILE]\n"
        "                     [--ksc FILE...] [--lyric-type shiyong_lrc|shiyong_ksc|shiyong_lrcksc] [--print-tables]\n"
        "                     [--keep-working-folders] [--verbose] [--write-frame-file]\n"
        "                     [--delete-photos I,J,... [--refill random|none]] [--crop ROW:X,Y,W,H]...\n"
        "                     [--text-effect TEXT@mm:ss@EFFECT[@...]]... [--picture-effect NAME@mm:ss]...\n"
        "                     [--kind VCD|SVCD|DVD|AVI|MP4|XLTP [--format JPG|BMP|TGA|PCX] [--system PAL|NTSC]\n"
        "                      [--quality yiban_huazhi|gaoqing_huazhi] [--size WxH] [--disc-image] --out PATH]\n"
        "  --program-folder DIR  the program folder to work in (default: the folder of this program)\n"
        "  --seed N              seed of the template draws, for repeatable albums\n"
        "  --open-album FILE     start from this album file (.kvmalbum); --photos then adds to it\n"
        "  --save-album FILE     save the album the command line made as an album file\n"
        "  --photos FILE...      JPEG photos to import, in album order\n"
        "  --music FILE...       MP3 songs of the album, in order\n"
        "  --print-tables        print the photo table as tab-separated text\n"
        "  --kind KIND           make the album: an MPEG for VCD, SVCD or DVD, an AVI, an MP4 (H.264 and AAC),\n"
        "                        or an image sequence (XLTP)\n"
        "  --format F            picture format of an image sequence (default JPG)\n"
        "  --system S            TV system (default PAL)\n"
        "  --quality Q           picture quality (default gaoqing_huazhi)\n"
        "  --size WxH            output size, one of the sizes the kind and quality give (default: the kind's default)\n"
        "  --keep-working-folders  leave the working folders in place at the end, for a look inside\n"
        "  --verbose             FFmpeg's own messages to the terminal instead of the conversion log\n"
        "  --write-frame-file    also write each frame to the frame file smxcwjj/tp_load/tp_load_1.rar, a JPEG\n"
        "                        (the encoder takes the frames in memory; keep it with --keep-working-folders)\n"
        "  --out PATH            the album file; for XLTP a new folder\n"
        "  --disc-image          VCD, SVCD, DVD at the disc size: also write the disc image beside --out\n"
        "                        (DVD: NAME_DVD/VIDEO_TS and NAME.iso; VCD, SVCD: NAME.bin and NAME.cue)\n"
        "  --delete-photos I,J   delete these photo rows (1-based) after the import, as \"删除相片\" does\n"
        "  --refill random|none  a deleted photo that shares its template: refill its slot from the album or not\n"
        "  --crop ROW:X,Y,W,H    crop photo ROW by hand to this rectangle in photo pixels (repeatable)\n"
        "  --text-effect \"TEXT@mm:ss@EFFECT[@colour=#RRGGBB][@font=NAME][@size=N][@bold][@italic][@underline]\"\n"
        "                        a caption flying across the video from mm:ss (repeatable)\n"
        "  --picture-effect \"NAME@mm:ss\"  a picture or particle effect from mm:ss (repeatable)\n"
        "  --lrc FILE...         LRC lyrics, bound to the songs by position\n"
        "  --ksc FILE...         KSC karaoke lyrics; karaoke file k goes with song k\n"
        "  --lyric-type T        which lyrics an album with both shows (default shiyong_lrcksc)\n"
        "       kalvimo-batch --dump-lrc FILE [--lookup mm:ss[.xx]]...\n"
        "       kalvimo-batch --dump-ksc FILE [--jianti|--fanti]\n"
        "  --dump-lrc FILE       print the timed lyric table the LRC reader makes of FILE, the offset applied,\n"
        "                        then the lines shown at each lookup\n"
        "  --dump-ksc FILE       print the lines and units the KSC reader makes of FILE\n");
}

namespace {

bool oneOf(const QString& value, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == QLatin1String(a)) return true;
    return false;
}

}  // namespace

bool parseOptions(const QStringList& args, Options* options, QString* error) {
    QStringList* list = nullptr;  // the option that takes the following file names
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        static const char* const valued[] = {"--program-folder", "--seed", "--kind", "--format", "--system",
                                             "--quality", "--size", "--out", "--lyric-type", "--dump-lrc",
                                             "--lookup", "--dump-ksc", "--delete-photos", "--refill", "--crop",
                                             "--text-effect", "--picture-effect", "--open-album", "--save-album"};
        bool takesValue = false;
        for (const char* v : valued) takesValue = takesValue || a == QLatin1String(v);
        if (takesValue) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 后面缺少取值").arg(a);
                return false;
            }
            const QString value = args[++i];
            if (a == QLatin1String("--seed")) {
                bool ok = false;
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
                const QStringList wh = value.split(QLatin1Char('x'));
                bool okW = false, okH = false;
                if (wh.size() == 2) options->size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
                if (!okW || !okH || options->size.isEmpty()) {
                    *error = QStringLiteral("--size 需要“宽x高”，而不是“%1”").arg(value);
                    return false;
                }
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
                options->openAlbum = value;
            } else if (a == QLatin1String("--save-album")) {
                options->saveAlbum = value;
            } else if (a == QLatin1String("--crop")) {
                options->crops << value;
            } else if (a == QLatin1String("--text-effect")) {
                options->textEffects << value;
            } else if (a == QLatin1String("--picture-effect")) {
                options->pictureEffects << value;
            } else {
                options->out = value;
            }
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
            options->traditional = a == QLatin1String("--fanti");
            list = nullptr;
        } else if (a == QLatin1String("--print-tables")) {
            options->printTables = true;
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
    const bool dumping = !options->dumpLrc.isEmpty() || !options->dumpKsc.isEmpty();
    if (dumping) return true;
    if (options->photos.isEmpty() && options->openAlbum.isEmpty()) {
        *error = QStringLiteral("没有给出相片（--photos）或相册文件（--open-album）");
        return false;
    }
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
        if (!disc) {
            *error = QStringLiteral("--disc-image 只能用于 --kind VCD、SVCD 或 DVD");
            return false;
        }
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
