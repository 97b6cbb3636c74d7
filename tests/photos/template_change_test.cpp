/*
 * Exercises changing the template of one photo instance in an album. The fixture chooses four
 * landscape templates from the catalogue and writes them into a program folder. It loads them into
 * the template table, imports three photos and moves every instance onto "wa", so each test starts
 * from the same rows and instance folders. The tests compare photo-table rows, byte snapshots of
 * instance folders, and frames rendered from a board copy, before and after a change. They also
 * drive the chooser through its message and changed callbacks to play, draw, choose, add and
 * remove templates.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>

#include "album/photo_columns.h"
#include "catalogue.h"
#include "core/board.h"
#include "core/board_copy.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/chosen_crop.h"
#include "photos/crop_frame.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "photos/template_change.h"
#include "photos/template_chooser.h"
#include "production/album_frame_source.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/lottie_json.h"
#include "templates/lottie_movie.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

using namespace photos;

namespace {

// Gives an empty array when the file cannot be opened, so in a snapshot a missing file and an
// empty one compare equal.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of an instance folder by name, with its bytes.
std::map<QString, QByteArray> folderFiles(const QString& folder) {
    // Only plain, non-hidden entries are read and subfolders are skipped; the ordered map lets two
    // snapshots be compared with a single ==.
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) files[name] = fileBytes(folder + "/" + name);
    return files;
}

}  // namespace

// An album of three landscape photos, each in an instance of its own, and a
// library of four templates: two whole-frame ones ("wa", "wb"), a framed one
// of other proportions ("fr") and a two-photo one ("du"), all 100 frames.
class TemplateChange : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    // Built from the program folder root and the main board; every call below resolves its files
    // through it.
    WorkPaths paths{pf.path(), &main};
    // The same default crop setting goes to the import and to every change, so slot pictures from
    // different runs are cut alike.
    const CropSettings crop{};

    void SetUp() override {
        defineMainBoard(main);
        defineAddPhotosBoard(window);
        std::map<QString, templates::Recipe> chosen;
        // Each recipe is taken by value, so setting its frame count below leaves the catalogue as
        // it was.
        for (auto recipe : templates::catalogue()) {
            const bool single = recipe.slotSizes.size() == 1;
            // A single slot with an empty size marks a whole-frame template, and recipes with
            // orientation "shu" are skipped as not landscape.
            const bool whole = single && recipe.slotSizes[0].isEmpty();
            const bool landscape = recipe.orientation != QLatin1String("shu");
            if (!landscape) continue;
            QString name;
            // The first two whole-frame recipes become "wa" and "wb", and the first two-slot
            // recipe becomes "du". The first single framed slot that is not 16:9 becomes "fr":
            // 1440x1080 gives 12960 against 17280 and is taken, while 1920x1080 gives 17280 on
            // both sides and is not.
            if (whole && !chosen.count("wa")) name = "wa";
            else if (whole && !chosen.count("wb")) name = "wb";
            else if (single && !whole && !chosen.count("fr") &&
                     recipe.slotSizes[0].width() * 9 != recipe.slotSizes[0].height() * 16)
                name = "fr";
            else if (recipe.slotSizes.size() == 2 && !chosen.count("du")) name = "du";
            if (name.isEmpty()) continue;
            // All four get 100 frames, which the offer test then checks.
            recipe.frames = 100;
            chosen[name] = recipe;
            // Description and movie are each packaged under the short name, so findTemplate and
            // the movie package cell can be matched by that name later.
            pf.write(library::kDescriptionFolder + "/" + name + ".rar",
                     package::wrap(recipe.description().toIniText().toUtf8(), 23));
            pf.write(library::kMovieFolder + "/" + name + ".rar", package::wrap(writeLottieJson(recipe.movie().toJson()), 23));
        }
        // Fewer than four means the catalogue lacked one of the kinds above.
        ASSERT_EQ(chosen.size(), 4u);
        // An ending movie and a 1920x1080 dark-green picture under tp_load are written beside the
        // templates.
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"),
                 package::wrap(writeLottieJson(templates::endingMovie().toJson()), 23));
        pf.write(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar"),
                 package::wrap(test::makeJpeg({1920, 1080}, test::JpegKind::Baseline, 1, Qt::darkGreen, Qt::darkGreen), 17));
        // Loading after every package is written fills the template table that the changes pick
        // from.
        library::load(main, paths);
        QStringList files;
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            files << pf.path(QStringLiteral("in/%1.jpg").arg(i));
            // Three 1600x900 photos, one red, one green and one blue, so the frames of each
            // instance differ in colour.
            test::writeFile(files.last(), test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, colours[i], Qt::white));
        }
        RandomDraws draws(3);
        // The import may draw any fitting template, which is why the loop below resets every row
        // to "wa".
        PhotoImport(main, window, paths, draws, crop).run(files);
        ASSERT_EQ(photoTable().count(), 3);
        // Every instance starts on "wa", whatever the import drew.
        for (int row = 0; row < 3; ++row) change(row, "wa");
    }

    Table& photoTable() { return main.table(kPhotoTable); }
    const Table& templateTable() { return main.table(library::kTemplateTable); }
    // Fails the current test with the template name and the error text when the change is refused.
    void change(int row, const char* name) {
        QString error;
        ASSERT_TRUE(changeTemplate(main, paths, row, findTemplate(templateTable(), name), crop, &error))
            << name << " " << error.toStdString();
    }
    // Instance folders are numbered from 1: row 1 lives in folder 2, so folders 1 and 3 are its
    // neighbours.
    QString instanceFolder(int n) { return pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1").arg(n)); }
    std::unique_ptr<AlbumFrameSource> frames() {
        // The frame source gets its own copy of the board, so later changes to main cannot reach a
        // source that is still open.
        auto copy = std::make_unique<Board>(main.windowName());
        copyBoardContents(main, *copy);
        // Renders at 320x180 from the program folder; prepare must succeed, or the test records
        // the error.
        auto s = std::make_unique<AlbumFrameSource>(std::move(copy), std::make_unique<Board>(QStringLiteral("TfrmMain")),
                                                    pf.path(), QSize(320, 180), QStringLiteral("shiyong_lrcksc"));
        EXPECT_TRUE(s->prepare()) << s->error().toStdString();
        return s;
    }
};

TEST_F(TemplateChange, OffersTheTemplatesThatTakeTheInstancesPhotos) {
    std::vector<QString> fitting, all;
    // Lists only the templates that fit row 1, with the current one marked "*", so the sorted list
    // also checks which one is current.
    for (const TemplateOffer& o : templateOffers(main, 1, false)) fitting.push_back(o.name + (o.current ? "*" : ""));
    std::sort(fitting.begin(), fitting.end());
    EXPECT_EQ(fitting, (std::vector<QString>{"fr", "wa*", "wb"}));
    // Asking for all templates adds "du", whose two slots cannot take the instance's one photo; a
    // non-fitting offer must carry a note and a fitting one none.
    const std::vector<TemplateOffer> everything = templateOffers(main, 1, true);
    ASSERT_EQ(everything.size(), 4u);
    for (const TemplateOffer& o : everything) {
        EXPECT_EQ(o.fits, o.name != "du") << o.name.toStdString();
        EXPECT_EQ(o.note.isEmpty(), o.fits) << o.name.toStdString();
        EXPECT_EQ(o.frames, 100);
    }
}

TEST_F(TemplateChange, KeepsThePhotosAndLeavesTheOtherInstancesAsTheyWere) {
    const Table before = photoTable();
    const auto folder1 = folderFiles(instanceFolder(1));
    const auto folder3 = folderFiles(instanceFolder(3));
    // Instance 3 opens on the last picture of instance 2, so only its frames
    // that cannot show that picture are its own.
    LottieMovie third;
    QString error;
    // The third instance's movie is loaded to ask which of its frames can show picture_0.
    ASSERT_TRUE(third.load(instanceFolder(3) + "/w_j_3.rar", &error)) << error.toStdString();
    std::vector<int> compared;
    std::map<int, QImage> old;
    {
        // The source lives only in this block, so each picture is copied before the source that
        // owns it is destroyed at the closing brace.
        auto source = frames();
        // Samples every ninth frame of row 0's span, from firstFrameOf(0) up to firstFrameOf(1).
        for (int f = source->firstFrameOf(0); f < source->firstFrameOf(1); f += 9) compared.push_back(f);
        for (int local = 0; local < 100; local += 3)
            if (!third.mayShowImageAt(QStringLiteral("picture_0"), local)) compared.push_back(source->firstFrameOf(2) + local);
        // Samples row 1's own frames, every twentieth from 20 frames in; these are the ones
        // expected to change.
        for (int f = source->firstFrameOf(1) + 20; f < source->firstFrameOf(2); f += 20) compared.push_back(f);
        for (int f : compared) {
            const QImage* picture = source->render(f);
            ASSERT_NE(picture, nullptr) << f;
            old[f] = picture->copy();
        }
    }
    // At least 16 sampled frames, so the equal and changed checks below rest on more than a
    // handful.
    ASSERT_GT(compared.size(), 15u);

    change(1, "wb");
    const Table& after = photoTable();
    // Rows 0 and 2 must be equal as whole rows, and row 1 keeps its photo path and its folder "2";
    // only its movie package now names wb.rar.
    for (int row : {0, 2}) EXPECT_EQ(after.row(row), before.row(row)) << row;
    EXPECT_EQ(after.cell(1, kPath), before.cell(1, kPath));
    EXPECT_EQ(after.cell(1, kFolder), QStringLiteral("2"));
    EXPECT_EQ(QFileInfo(after.cell(1, kMoviePackage)).fileName(), QStringLiteral("wb.rar"));
    // Neighbour folders 1 and 3 stay byte-identical, and no tp_wjj_huanmoban_2 folder is left
    // beside the instance folders.
    EXPECT_EQ(folderFiles(instanceFolder(1)), folder1);
    EXPECT_EQ(folderFiles(instanceFolder(3)), folder3);
    EXPECT_FALSE(QFileInfo::exists(pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj_huanmoban_2"))));

    auto source = frames();
    int changed = 0;
    for (int f : compared) {
        const QImage* picture = source->render(f);
        ASSERT_NE(picture, nullptr) << f;
        const bool same = *picture == old[f];
        // A frame of row 1 counts only when it differs; a frame of any other row must match its
        // old render exactly.
        if (source->timeline().instanceAt(f) == 1) changed += same ? 0 : 1;
        else EXPECT_TRUE(same) << "frame " << f;
    }
    // At least one of row 1's sampled frames must look different under wb.
    EXPECT_GT(changed, 0) << "the changed instance looks as before";
}

TEST_F(TemplateChange, AHandMadeCropStaysWhereTheSlotKeepsItsShape) {
    QString error;
    // An 800x450 crop of the 1600x900 photo, the same 16:9 shape as a whole-frame slot.
    ASSERT_TRUE(applyChosenCrop(main, paths, 0, QRect(0, 0, 800, 450), crop, &error)) << error.toStdString();
    change(0, "wb");
    // wb is whole-frame like wa, so the slot keeps its shape and the crop string survives
    // unchanged.
    EXPECT_EQ(photoTable().cell(0, kChosenCrop), QStringLiteral("0,0,800,450"));
    change(0, "fr");
    // fr's slot has other proportions, so the hand-made crop is dropped and the slot picture is
    // cut afresh to the slot's recorded width and height.
    EXPECT_TRUE(photoTable().cell(0, kChosenCrop).isEmpty());
    QImageReader reader(slotPicturePath(photoTable(), 0, paths));
    // The format is read from the content, not from the file name.
    reader.setDecideFormatFromContent(true);
    const QSize slot(photoTable().cell(0, kSlotWidth).toInt(), photoTable().cell(0, kSlotHeight).toInt());
    EXPECT_EQ(reader.read().size(), slot);
}

TEST_F(TemplateChange, ATemplateThatDoesNotFitIsRefusedAndNothingChanges) {
    const Table before = photoTable();
    const auto folder2 = folderFiles(instanceFolder(2));
    QString error;
    // du needs two photos, so it is refused and the error names it.
    EXPECT_FALSE(changeTemplate(main, paths, 1, findTemplate(templateTable(), "du"), crop, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("du"))) << error.toStdString();
    // An unknown name makes findTemplate give a negative row, which is refused too.
    EXPECT_FALSE(changeTemplate(main, paths, 1, findTemplate(templateTable(), "nothing"), crop, &error));
    // A library movie that no longer expands leaves the instance as it was.
    const int wb = findTemplate(templateTable(), "wb");
    // Cutting wb's library movie to 10 bytes makes its package fail to expand, and the error must
    // name wb.rar.
    QFile::resize(templateTable().cell(wb, library::kColMoviePath), 10);
    EXPECT_FALSE(changeTemplate(main, paths, 1, wb, crop, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wb.rar"))) << error.toStdString();
    // After all three refusals, every row and instance folder 2 (row 1's folder) are as they were.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(photoTable().row(row), before.row(row));
    EXPECT_EQ(folderFiles(instanceFolder(2)), folder2);
}

TEST_F(TemplateChange, ADrawnTemplateIsAnotherFittingOneAndRepeatsWithItsSeed) {
    // Draws eight times for row 1 from a fresh RandomDraws with the given seed and applies each
    // draw; a draw must differ from the current template and never be "du".
    auto drawSequence = [&](unsigned seed) {
        RandomDraws draws(seed);
        std::vector<QString> names;
        for (int i = 0; i < 8; ++i) {
            QString error;
            const QString own = QFileInfo(photoTable().cell(1, kMoviePackage)).completeBaseName();
            const int row = drawOtherTemplate(main, 1, draws, &error);
            EXPECT_GE(row, 0) << error.toStdString();
            const QString name = templateName(templateTable(), row);
            EXPECT_NE(name, own);
            EXPECT_NE(name, QStringLiteral("du"));
            EXPECT_TRUE(changeTemplate(main, paths, 1, row, crop, &error)) << error.toStdString();
            names.push_back(name);
        }
        // Row 1 goes back to "wa", so a second run with the same seed starts from the same state.
        change(1, "wa");
        return names;
    };
    const std::vector<QString> first = drawSequence(11);
    // The same seed must give the same eight names.
    EXPECT_EQ(drawSequence(11), first);
    EXPECT_EQ(std::set<QString>(first.begin(), first.end()).size(), 3u);  // each of the three comes up
}

TEST_F(TemplateChange, TheChooserPlaysTheFittingTemplatesWithTheInstancesPhotos) {
    // The framed template's picture is the photo cut to its slot's proportions.
    const int fr = findTemplate(templateTable(), "fr");
    // Gives one picture for fr's single slot, made from row 0's photo.
    const std::vector<QImage> pictures = thumbnailPictures(main, 0, fr);
    ASSERT_EQ(pictures.size(), 1u);
    // The slot size comes from the first item of the width and height columns; the picture's
    // aspect ratio must be within 0.02 of it.
    const QSize slot(slotItems(templateTable().cell(fr, library::kColWidths)).value(0).toInt(),
                     slotItems(templateTable().cell(fr, library::kColHeights)).value(0).toInt());
    EXPECT_NEAR(double(pictures[0].width()) / pictures[0].height(), double(slot.width()) / slot.height(), 0.02);
    // The middle keeps a red channel above 200, as row 0's photo is the red one.
    EXPECT_GT(pictures[0].pixelColor(pictures[0].width() / 2, pictures[0].height() / 2).red(), 200);

    RandomDraws draws(5);
    TemplateChooser chooser(main, paths, draws);
    std::vector<QString> messages;
    chooser.message = [&](const QString& m) { messages.push_back(m); };
    int changedRow = -1;
    chooser.changed = [&](int row) { changedRow = row; };
    // There is no row 7, so showFor refuses.
    EXPECT_FALSE(chooser.showFor(7));
    ASSERT_TRUE(chooser.showFor(1));
    // Three items, the fitting wa, wb and fr.
    EXPECT_EQ(chooser.itemCount(), 3);
    // A random choice changes row 1 away from wa and reports that row through changed.
    ASSERT_TRUE(chooser.chooseAtRandom()) << (messages.empty() ? "" : messages.back().toStdString());
    EXPECT_EQ(changedRow, 1);
    EXPECT_NE(QFileInfo(photoTable().cell(1, kMoviePackage)).fileName(), QStringLiteral("wa.rar"));
    // choose takes a template-table row and applies it at once.
    ASSERT_TRUE(chooser.choose(findTemplate(templateTable(), "wa")));
    EXPECT_EQ(QFileInfo(photoTable().cell(1, kMoviePackage)).fileName(), QStringLiteral("wa.rar"));
}

TEST_F(TemplateChange, TheChooserAddsAndRemovesUserTemplates) {
    // XDG_DATA_HOME points into the program folder during this test and is restored at the end; an
    // empty old value is treated as unset.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", pf.path("data").toUtf8());
    // Wraps a value as a non-animated Lottie property.
    auto fixed = [](QJsonValue v) { return QJsonObject{{"a", 0}, {"k", v}}; };
    // A 1920x1080, 60-frame Lottie with one image layer that shows a 960x540 asset centred in the
    // frame.
    const QJsonObject lottie{
        {"v", "5.7.4"}, {"fr", 25}, {"ip", 0}, {"op", 60}, {"w", 1920}, {"h", 1080},
        {"assets", QJsonArray{QJsonObject{{"id", "photo"}, {"w", 960}, {"h", 540}, {"u", ""}, {"p", "photo.png"}}}},
        {"layers", QJsonArray{QJsonObject{{"ty", 2}, {"ind", 1}, {"refId", "photo"}, {"ip", 0}, {"op", 60}, {"st", 0},
                                          {"ks", QJsonObject{{"o", fixed(100)}, {"p", fixed(QJsonArray{960, 540, 0})},
                                                             {"a", fixed(QJsonArray{480, 270, 0})},
                                                             {"s", fixed(QJsonArray{100, 100, 100})}}}}}}};
    pf.write("in/mine.json", QJsonDocument(lottie).toJson());
    RandomDraws draws(5);
    TemplateChooser chooser(main, paths, draws);
    std::vector<QString> messages;
    chooser.message = [&](const QString& m) { messages.push_back(m); };
    ASSERT_TRUE(chooser.showFor(0));
    EXPECT_EQ(chooser.itemCount(), 3);
    // Adding the file gives a fourth item, found afterwards under the file's base name.
    ASSERT_TRUE(chooser.addTemplate(pf.path("in/mine.json"))) << (messages.empty() ? "" : messages.back().toStdString());
    EXPECT_EQ(chooser.itemCount(), 4);
    const int mine = findTemplate(templateTable(), "mine");
    ASSERT_GE(mine, 0);
    ASSERT_TRUE(chooser.choose(mine));
    // The new template's single slot takes the asset's width of 960.
    EXPECT_EQ(photoTable().cell(0, kSlotWidth), QStringLiteral("960"));
    // A library template cannot be removed, and the last message says so.
    EXPECT_FALSE(chooser.removeTemplate(findTemplate(templateTable(), "wa")));
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().contains(QStringLiteral("不能删除")));
    // Removing the user template brings the list back to three and drops it from the table.
    EXPECT_TRUE(chooser.removeTemplate(mine));
    EXPECT_EQ(chooser.itemCount(), 3);
    EXPECT_LT(findTemplate(templateTable(), "mine"), 0);
    // A missing file is refused, and the message names it.
    EXPECT_FALSE(chooser.addTemplate(pf.path("in/none.json")));
    EXPECT_TRUE(messages.back().contains(QStringLiteral("none.json"))) << messages.back().toStdString();
    if (oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", oldData);
}

}  // namespace kvm
