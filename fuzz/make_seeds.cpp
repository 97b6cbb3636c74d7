// Writes the seed corpora of the fuzz targets into OUT/<target>/: the
// generated content of a program folder (descriptions, movies, the opening
// picture, the sample song and its lyric files), opened down to the layer
// each target reads, and a few small files made here. A missing program
// folder leaves only the files made here.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>

#include <QTemporaryDir>
#include <sqlite3.h>

#include "albumfile/album_schema.h"
#include "photos/photo_fixtures.h"
#include "templates/layered_package.h"
#include "templates/template_library.h"

using namespace kvm;

namespace {

// Every seed is written under this folder, which main sets from the second argument.
QString outRoot;
// Counts only the seeds that were written in full; main exits with 1 when it stays 0.
int written = 0;

// Each target gets its own subfolder, created on demand; a file that cannot be opened or is cut
// short is not counted.
void seed(const QString& target, const QString& name, const QByteArray& bytes) {
    const QString dir = outRoot + QLatin1Char('/') + target;
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size()) ++written;
}

// An unreadable file gives an empty array, so a missing input still becomes an empty seed.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `layers` of the package's innermost ones, or the plain content for 0.
bool innerLayers(const QString& path, int depth, int layers, QByteArray* out) {
    // Unwrapping depth minus layers removes the outer layers and leaves the innermost ones; with
    // layers 0 the full depth is removed and the plain content remains.
    QString error;
    return package::unwrap(readFile(path), depth - layers, out, &error);
}

// The text is written with the FF FE byte order mark first, so decoding must recognise UTF-16LE
// from the mark.
QByteArray utf16le(const QString& text) {
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc.encode(text));
}

// Every read here goes through innerLayers or readFile, so a missing package or file either writes
// no seed or writes an empty one.
void fromContent(const QString& program) {
    const QStringList descriptions = library::findPackages(program + QLatin1Char('/') + library::kDescriptionFolder);
    const QStringList movies = library::findPackages(program + QLatin1Char('/') + library::kMovieFolder);
    // At most four descriptions are used; each one that unwraps fully seeds both the INI and the
    // description target with the same text.
    for (int i = 0; i < descriptions.size() && i < 4; ++i) {
        QByteArray ini;
        if (innerLayers(descriptions[i], package::kTemplateDepth, 0, &ini)) {
            seed(QStringLiteral("ini"), QStringLiteral("description%1.ini").arg(i), ini);
            seed(QStringLiteral("description"), QStringLiteral("description%1.ini").arg(i), ini);
        }
        // The package target reads its depth as 1 + first byte % 3, so the leading byte layers - 1
        // makes it peel exactly the layers kept, for example byte 2 with three layers.
        for (int layers = 1; layers <= 3; ++layers) {
            QByteArray inner;
            if (innerLayers(descriptions[i], package::kTemplateDepth, layers, &inner))
                seed(QStringLiteral("package"), QStringLiteral("description%1_%2").arg(i).arg(layers),
                     char(layers - 1) + inner);
        }
    }
    // The smallest movies keep the runs quick.
    QList<QPair<qint64, QString>> bySize;
    // Pairs sort by size first, so the three smallest movies come first; equal sizes fall back to
    // the path.
    for (const QString& m : movies) bySize.append({QFileInfo(m).size(), m});
    std::sort(bySize.begin(), bySize.end());
    for (int i = 0; i < bySize.size() && i < 3; ++i) {
        QByteArray json;
        if (innerLayers(bySize[i].second, package::kTemplateDepth, 0, &json))
            seed(QStringLiteral("lottie"), QStringLiteral("movie%1.json").arg(i), json);
        QByteArray inner;
        if (innerLayers(bySize[i].second, package::kTemplateDepth, 1, &inner))
            seed(QStringLiteral("package"), QStringLiteral("movie%1_1").arg(i), char(0) + inner);
    }
    // Without a kalvimo.ini an empty seed is written, and it still counts, because writing zero
    // bytes matches the size.
    seed(QStringLiteral("ini"), QStringLiteral("kalvimo.ini"), readFile(program + QStringLiteral("/kalvimo.ini")));

    // The opening picture, made small: big seeds slow every run.
    QByteArray opening;
    if (innerLayers(program + QStringLiteral("/smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar"), package::kDefaultPictureDepth, 0,
                    &opening)) {
        // scaled() with two sizes ignores the aspect ratio, so the picture always comes out 96 x
        // 54.
        const QImage image = QImage::fromData(opening, "JPG").scaled(96, 54);
        QByteArray small;
        QBuffer buffer(&small);
        buffer.open(QIODevice::WriteOnly);
        // The two leading bytes are the least decode size that the JPEG target reads from the
        // front of its input.
        if (!image.isNull() && image.save(&buffer, "JPG", 80))
            seed(QStringLiteral("jpeg"), QStringLiteral("opening.jpg"), QByteArray("\x40\x20", 2) + small);
    }

    const QDir samples(program + QStringLiteral("/yinyuegeci"));
    // Files are taken in name order, so repeated runs write the same seeds; a second file with the
    // same suffix overwrites the first one's seeds.
    for (const QFileInfo& f : samples.entryInfoList(QDir::Files, QDir::Name)) {
        const QByteArray bytes = readFile(f.filePath());
        const QString suffix = f.suffix().toLower();
        if (suffix == QLatin1String("lrc") || suffix == QLatin1String("ksc")) {
            seed(suffix, QStringLiteral("sample.") + suffix, bytes);
            // The UTF-16LE copy reads the bytes as UTF-8 first, so it gives the same text in the
            // second encoding only when the sample is UTF-8.
            seed(suffix, QStringLiteral("sample_utf16.") + suffix, utf16le(QString::fromUtf8(bytes)));
            // The karaoke overlay draws what the KSC reader accepts.
            if (suffix == QLatin1String("ksc")) seed(QStringLiteral("karaoke"), QStringLiteral("sample.ksc"), bytes);
            // The lyric overlay draws what the LRC reader accepts; the
            // leading byte is the look.
            if (suffix == QLatin1String("lrc"))
                seed(QStringLiteral("lrc_overlay"), QStringLiteral("sample.lrc"), char(0x05) + bytes);
        } else if (suffix == QLatin1String("mp3")) {
            // The head (tags and first frames) and a piece from the middle.
            seed(QStringLiteral("mp3"), QStringLiteral("head.mp3"), bytes.left(6000));
            // left() and mid() stop at the end of the data, so a short song gives shorter seeds;
            // for one under 6000 bytes the two overlap.
            seed(QStringLiteral("mp3"), QStringLiteral("middle.mp3"), bytes.mid(bytes.size() / 2, 6000));
        }
    }
}

// These seeds need no program folder, so every run writes at least this set.
void made() {
    // Packages: an empty layer, plain text, and one layer of each depth.
    seed(QStringLiteral("package"), QStringLiteral("empty_layer"), char(0) + package::wrapLayer(QByteArray()));
    // The leading byte 2 makes the package target unwrap three layers, matching wrap(..., 3); the
    // empty layer above uses byte 0 for one.
    seed(QStringLiteral("package"), QStringLiteral("text3"), char(2) + package::wrap("[1]\r\nmblx=1\r\n", 3));
    QByteArray zeroLength("\0\0\0\0", 4);
    // Four zero bytes come ahead of an eight-byte body, with byte 0 so the package target reads
    // one layer.
    seed(QStringLiteral("package"), QStringLiteral("zero_length"), char(0) + zeroLength + QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));

    // Keys that differ only in case, sections that differ only in case, a section name with
    // spaces, an empty key and a line without '=' all test the parse and write-back round trip.
    seed(QStringLiteral("ini"), QStringLiteral("mixed.ini"),
         "; note\r\n[A]\r\nkey = value \r\nKEY=second\r\n[a]\r\nother=1\r\n#x\r\n[ b ]\r\n=no\r\nnokey\r\n");

    // Metadata tags, two stamps on one line, stamps in the middle of a line, a CRLF ending and a
    // one-digit fraction.
    seed(QStringLiteral("lrc"), QStringLiteral("tags.lrc"),
         "[ti:Song]\n[ar:Singer] \n[00:01.00][00:03.50]two stamps\n[00:02]a[00:04]b\r\n[al:x]\n[01:02.5]end");
    // The leading byte 0xe6 picks the look: size step 2 and bold, horizontal place 1 and vertical
    // place 0; its low bit is clear, so nothing is kept clear for a karaoke band. It also includes
    // stamps past the song's end.
    seed(QStringLiteral("lrc_overlay"), QStringLiteral("translated.lrc"),
         char(0xe6) + QByteArray("[00:00.00]你好 Hello\n[00:00.00]hello\n[00:01.50][00:04.00]再见\n[00:02.90]end of one\n"
                                 "[00:05.00]past the song\n"));
    // Two lines in the add form, one with a bracketed part and one in the second script, each with
    // its list of durations.
    seed(QStringLiteral("ksc"), QStringLiteral("words.ksc"),
         "karaoke := CreateKaraokeObject;\nkaraoke.add('00:01.000', '00:03.500', '[Hello]你好', '1000,500,1000');\n"
         "karaoke.add('00:04.000', '00:05.000', '再見', '500,500');\n");
    // Caption rows as the effect table holds them, starting at once.
    seed(QStringLiteral("caption"), QStringLiteral("two_rows.tsv"),
         "你好 Hello\t00:00\t暂无\ttingzhi\tcongzuoxiangyou\t0\t120\t从左向右\tclWhite\t黑体\t20\tcuti\t0\t0\t16777215\n"
         "再见\t00:01\t暂无\ttingzhi\tcongyouxiazuoshang\t400\t250\t从右下到左上\tclRed\t宋体\t40\t0\txieti\txiahuaxian\t255\n");
    // Each row has the fifteen cells the caption target expects; this one has a font size of
    // 16777215.
    seed(QStringLiteral("caption"), QStringLiteral("huge_size.tsv"),
         "大\t00:00\t暂无\ttingzhi\tcongzuoxiangyou\t0\t0\t从左向右\tclWhite\t黑体\t16777215\t0\t0\t0\t16777215\n");
    seed(QStringLiteral("karaoke"), QStringLiteral("two_lines.ksc"),
         "karaoke.add('00:00.500', '00:02.000', '[Hello]你好', '500,500,500');\n"
         "karaoke.add('00:02.000', '00:04.500', '再见了朋友', '500,500,500,500,500');\n");

    // JPEGs with every orientation, a progressive and a CMYK one, and EXIF
    // offsets at the edge. The two leading bytes are the decode size.
    using test::JpegKind;
    // The leading bytes 0x10 and 0x08 ask for a decode of at least 16 x 8 from each 24 x 16
    // picture.
    for (int o = 1; o <= 8; ++o)
        seed(QStringLiteral("jpeg"), QStringLiteral("orientation%1.jpg").arg(o),
             QByteArray("\x10\x08", 2) + test::makeJpeg(QSize(24, 16), JpegKind::Baseline, o));
    // The leading bytes 00 00 ask for no least decode size.
    seed(QStringLiteral("jpeg"), QStringLiteral("progressive.jpg"),
         QByteArray("\x00\x00", 2) + test::makeJpeg(QSize(32, 24), JpegKind::Progressive, 6));
    seed(QStringLiteral("jpeg"), QStringLiteral("cmyk.jpg"), QByteArray("\x00\x00", 2) + test::makeJpeg(QSize(16, 16), JpegKind::Cmyk, 3));
    // An EXIF offset two below the 32-bit maximum tests that the reader's offset arithmetic stays
    // in range.
    seed(QStringLiteral("jpeg"), QStringLiteral("ifd_edge.jpg"),
         QByteArray("\x00\x00", 2) + test::withExifIfdOffset(test::makeJpeg(QSize(16, 16), JpegKind::Baseline, 6), 0xFFFFFFFEu));

    // Fifty frames at 25 a second, one image asset and one image layer that uses it, so the
    // image-replacing path in the Lottie target runs.
    seed(QStringLiteral("lottie"), QStringLiteral("minimal.json"),
         R"({"v":"5.7.0","fr":25,"ip":0,"op":50,"w":64,"h":36,"kvm_marker":{"name":"kvm_moban","value":"kalvimo2017"},)"
         R"("assets":[{"id":"image_1","w":32,"h":18,"u":"","p":"picture_1.rar","e":0}],)"
         R"("layers":[{"ty":2,"nm":"xc_alpha","refId":"image_1","ks":{"o":{"a":0,"k":100}},"ip":0,"op":50}]})");
}

// An album file of two photos as the program writes one, made with SQLite
// itself (the fuzz build has no Qt SQL).
QByteArray albumFile() {
    // The temporary folder and the database in it are removed on return, after the file has been
    // read back.
    QTemporaryDir dir;
    // encodeName gives the local 8-bit path that sqlite3_open expects.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("seed.kvmalbum")));
    sqlite3* db = nullptr;
    // If the database cannot be opened, the result is empty and main writes no album seed.
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK) return {};
    QByteArray tile;
    QBuffer buffer(&tile);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(18, 18, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(&buffer, "PNG");
    // With journal_mode=DELETE the journal is removed once the transaction commits, so only the
    // database file is read back.
    QStringList sql{QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("BEGIN")};
    for (const albumfile::AlbumTable& t : albumfile::kAlbumTables) sql << QString::fromLatin1(t.create);
    // The %1 places take the photo number and %2 the last cell, which is empty for photo 1 and
    // 0,0,800,450 for photo 2.
    const QString row = QStringLiteral(R"(["%1","/in/%1.jpg","%1",".jpg","1600","900","heng_zhao","%1","3","picture_1","1",)"
                                       R"("picture_1","kvm-program:smxcwjj/wj_0_or_2/wjj_01/mb_001.rar","0","0","|0|","|0|","|heng|",)"
                                       R"("|picture_1|","150","jiancai_yes","jiancai_yes","%2"])");
    // user_version 2 is stored as part of the album file format that this seed writes.
    sql << QStringLiteral("PRAGMA user_version=2")
        << QStringLiteral("INSERT INTO album VALUES('program','Kalvimo2017'),('collected','0')")
        << QStringLiteral("INSERT INTO fields VALUES('TForm1','Edit_mobanleijia_sum','2'),('TMainForm','Edit_wj_1_jy_leijia','3'),"
                          "('TMainForm','Edit_daoru_moban_kaishishiyong_kaiguan','guan'),('TForm1','Edit_VCDSVCDDVD_leixing','DVD')")
        << QStringLiteral("INSERT INTO table_rows VALUES('TForm1','ListView_daoruxiangpian',0,'%1'),"
                          "('TForm1','ListView_daoruxiangpian',1,'%2')")
               .arg(row.arg(1).arg(QString()), row.arg(2).arg(QStringLiteral("0,0,800,450")))
        << QStringLiteral("INSERT INTO line_lists VALUES('TForm1','suiListView_xiangpian_liebiao',0,'1')")
        << QStringLiteral("INSERT INTO media VALUES('/in/1.jpg','in/1.jpg'),('/in/2.jpg','in/2.jpg')")
        << QStringLiteral("INSERT INTO tiles VALUES('smxcwjj/tp_wj/tp_slt_1/tp_slt_1_1.png',X'%1')").arg(QString::fromLatin1(tile.toHex()))
        << QStringLiteral("COMMIT");
    // Because of the short circuit, the first failed statement stops the rest, and any failure
    // gives an empty result.
    bool ok = true;
    for (const QString& statement : sql) ok = ok && sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // The file is read back before the temporary folder goes away.
    return ok ? readFile(QFile::decodeName(path)) : QByteArray();
}

}  // namespace

// Takes the program folder and the output folder; a wrong argument count prints the usage and
// exits with 2.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds PROGRAM_FOLDER OUT_DIR\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    outRoot = QString::fromLocal8Bit(argv[2]);
    const QString program = QString::fromLocal8Bit(argv[1]);
    // Only a directory is used as the program folder; otherwise a note is printed and the run
    // continues with the seeds made here.
    if (QFileInfo(program).isDir()) fromContent(program);
    else std::fprintf(stderr, "fuzz_seeds: no program folder at %s; only the made seeds\n", argv[1]);
    made();
    // The album seed is written only when every SQL statement succeeded.
    const QByteArray album = albumFile();
    if (!album.isEmpty()) seed(QStringLiteral("album"), QStringLiteral("two_photos.kvmalbum"), album);
    std::printf("fuzz_seeds: %d seeds in %s\n", written, argv[2]);
    return written > 0 ? 0 : 1;
}
