// The workers that decode and write the photos change nothing but the time:
// a seeded import gives the same tables and the same working files, byte
// for byte, with one worker and with several.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/matching.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

using namespace photos;

namespace {

struct Template {
    const char* name;
    const char* slotCount;
    const char* orientations;
    const char* widths;
    const char* heights;
    const char* pictures;
};

// Whole-frame and sized slots, one and several to a template, so that the
// draws fill shared templates and fall back on single ones too.
const Template kTemplates[] = {
    {"a.rar", "1", "|heng|", "|0|", "|0|", "|picture_1|"},
    {"b.rar", "1", "|shu|", "|600|", "|900|", "|picture_1|"},
    {"c.rar", "2", "|heng|heng|", "|800|640|", "|450|480|", "|picture_1|picture_2|"},
    {"d.rar", "2", "|heng|shu|", "|960|540|", "|540|720|", "|picture_1|picture_2|"},
    {"e.rar", "1", "|shu|", "|0|", "|0|", "|picture_1|"},
    {"f.rar", "3", "|shu|shu|shu|", "|500|500|500|", "|700|700|700|", "|picture_1|picture_2|picture_3|"},
};

// The same draws, but without a copy: the import then decodes every photo
// small before it draws, as it always did.
class UncopiedDraws : public DrawSource {
public:
    int draw(int count) override { return draws_.draw(count); }

private:
    RandomDraws draws_{2017};
};

// One album in a program folder of its own.
struct SeededAlbum {
    test::ProgramFolder pf;
    WorkPaths paths{pf.path()};
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    std::unique_ptr<DrawSource> draws;

    explicit SeededAlbum(bool copiedDraws = true) {
        if (copiedDraws) draws = std::make_unique<RandomDraws>(2017);
        else draws = std::make_unique<UncopiedDraws>();
        defineMainBoard(main);
        defineAddPhotosBoard(window);
        for (const Template& t : kTemplates) {
            TemplateDescription d;
            d.type = QString::fromLatin1(t.name);
            d.slotCount = QString::fromLatin1(t.slotCount);
            d.orientations = QString::fromLatin1(t.orientations);
            d.widths = QString::fromLatin1(t.widths);
            d.heights = QString::fromLatin1(t.heights);
            d.pictureNames = QString::fromLatin1(t.pictures);
            d.frameCount = QStringLiteral("90");
            pf.write(library::kDescriptionFolder + QLatin1Char('/') + d.type, package::wrap(d.toIniText().toUtf8(), 23));
            pf.write(library::kMovieFolder + QLatin1Char('/') + d.type,
                     package::wrap("{\"movie\":\"" + d.type.toUtf8() + "\"}", 23));
        }
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{\"ending\":1}", 23));
        QDir().mkpath(pf.path(QStringLiteral("pictrue")));
        QDir().mkpath(pf.path(QStringLiteral("tupian")));
        library::load(main, paths);
    }

    ImportResult import(const QStringList& files, int workers, CropSettings crop = {}) {
        PhotoImport run(main, window, paths, *draws, crop);
        run.workers = workers;
        return run.run(files);
    }

    // Every table the import writes, with this folder's path taken out.
    QStringList tables() const {
        QStringList lines;
        for (const QString& name : {kPhotoTable, kPhotoList, matching::kLandscapeFallback, matching::kPortraitFallback}) {
            const Table& t = *main.findTable(name);
            for (int r = 0; r < t.count(); ++r)
                lines << name + QLatin1Char('\t') + t.row(r).join(QLatin1Char('\t')).replace(pf.path(), QStringLiteral("PF"));
        }
        lines << main.text(matching::kCounter) << window.text(matching::kScratchCounter);
        return lines;
    }

    // The working files the import writes, by path relative to the folder.
    std::map<QString, QByteArray> workingFiles() const {
        std::map<QString, QByteArray> files;
        for (const char* folder : {"smxcwjj/tp_wjj", "smxcwjj/tp_wj", "pictrue", "tupian"}) {
            QDirIterator it(pf.path(QString::fromLatin1(folder)), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
                files[QDir(pf.path()).relativeFilePath(file)] = f.readAll();
            }
        }
        return files;
    }
};

// Photos of both orientations, a CMYK, a progressive and a turned one, and
// a damaged one that only a decode finds; in two imports.
std::pair<QStringList, QStringList> writePhotos(const QTemporaryDir& in) {
    QStringList first, second;
    for (int i = 0; i < 16; ++i) {
        const bool portrait = i % 3 == 1;
        const QSize size = portrait ? QSize(900 + 40 * i, 1300 + 20 * i) : QSize(1600 + 100 * i, 1000 + 50 * i);
        const auto kind = i == 5 ? test::JpegKind::Cmyk : i == 8 ? test::JpegKind::Progressive : test::JpegKind::Baseline;
        QByteArray jpeg = test::makeJpeg(size, kind, i % 7 == 2 ? 6 : 1, QColor::fromHsv(i * 23 % 360, 180, 200),
                                         QColor::fromHsv(i * 41 % 360, 120, 90));
        if (i == 11) jpeg = jpeg.left(jpeg.size() / 2);  // damaged: turned away before the draws
        const QString path = in.filePath(QStringLiteral("photo_%1.jpg").arg(i));
        test::writeFile(path, jpeg);
        (i < 13 ? first : second) << path;
    }
    return {first, second};
}

}  // namespace

TEST(PhotoImportWorkersTest, OneWorkerAndSeveralGiveTheSameTablesAndFiles) {
    QTemporaryDir in;
    const auto [first, second] = writePhotos(in);
    SeededAlbum one, several;
    for (const QStringList& files : {first, second}) {
        const ImportResult a = one.import(files, 1);
        const ImportResult b = several.import(files, 4);
        EXPECT_EQ(a.added, b.added);
        EXPECT_EQ(a.message(), b.message());
        EXPECT_TRUE(a.problems.isEmpty()) << a.message().toStdString();
    }
    const Table& photos = one.main.table(kPhotoTable);
    ASSERT_EQ(photos.count(), 15);
    std::set<QString> folders;
    for (int r = 0; r < photos.count(); ++r) folders.insert(photos.cell(r, kFolder));
    EXPECT_LT(folders.size(), 15u) << "no template was shared by two photos";
    EXPECT_EQ(one.tables(), several.tables());

    const auto a = one.workingFiles(), b = several.workingFiles();
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name.toStdString();
        EXPECT_TRUE(bytes == other->second) << name.toStdString();
    }
    // Every photo has its tile and its slot picture among them.
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(a.count(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(r + 1)), 1u) << r;
        EXPECT_EQ(a.count(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/%2.rar")
                              .arg(photos.cell(r, kFolder), photos.cell(r, kSlotPicture))),
                  1u)
            << r;
    }
}

// The crop by faces and subject searches each photo on the workers; the
// slot pictures come out the same, byte for byte, however many there are.
TEST(PhotoImportWorkersTest, CropBySubjectGivesTheSameFilesWithOneWorkerAndSeveral) {
    QTemporaryDir in;
    QStringList files = writePhotos(in).first;
    const QString faces = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces/");
    for (const char* name : {"2008_001322.jpg", "2008_002506.jpg", "2009_004587.jpg", "Tom_Cruise_avp_2014_4.jpg"}) {
        ASSERT_TRUE(QFile::exists(faces + QLatin1String(name))) << name << " (scripts/install-deps.sh installs it)";
        files.insert(2, faces + QLatin1String(name));
    }
    CropSettings crop;
    crop.bySubject = true;
    SeededAlbum one, several, corner;
    EXPECT_EQ(one.import(files, 1, crop).added, 16);
    EXPECT_EQ(several.import(files, 4, crop).added, 16);
    EXPECT_EQ(corner.import(files, 4).added, 16);
    EXPECT_EQ(one.tables(), several.tables());
    const auto a = one.workingFiles(), b = several.workingFiles(), c = corner.workingFiles();
    ASSERT_EQ(a.size(), b.size());
    int moved = 0;
    for (const auto& [name, bytes] : a) {
        ASSERT_EQ(b.count(name), 1u) << name.toStdString();
        EXPECT_TRUE(bytes == b.at(name)) << name.toStdString();
        if (name.endsWith(QLatin1String(".rar")) && c.count(name) && c.at(name) != bytes) ++moved;
    }
    // And the crop did move some photos on their slots.
    EXPECT_GT(moved, 0);
}

// Drawing ahead and drawing again without a damaged photo gives the tables
// that turning the photo away before drawing gives.
TEST(PhotoImportWorkersTest, DrawingAheadGivesTheTablesOfDecodingFirst) {
    QTemporaryDir in;
    const auto [first, second] = writePhotos(in);
    SeededAlbum ahead, checkedFirst(false);
    for (const QStringList& files : {first, second}) {
        const ImportResult a = ahead.import(files, 2);
        const ImportResult b = checkedFirst.import(files, 2);
        EXPECT_EQ(a.added, b.added);
        EXPECT_EQ(a.message(), b.message());
    }
    EXPECT_EQ(ahead.main.table(kPhotoTable).count(), 15);
    EXPECT_EQ(ahead.tables(), checkedFirst.tables());
    EXPECT_EQ(ahead.workingFiles().size(), checkedFirst.workingFiles().size());
    // The draws go on from the same point.
    EXPECT_EQ(ahead.draws->draw(1000), checkedFirst.draws->draw(1000));
}

}  // namespace kvm
