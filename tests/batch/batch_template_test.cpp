/*
 * Drives the batch tool's template options end to end: listing, choosing a template for each
 * photo, drawing one at random under a seed, adding a user Lottie file and removing it. The
 * fixture writes the catalogue's ending movie, a dark green picture and three one-colour photos.
 * shipWholeFrameTemplates copies the first two whole-frame landscape recipes into the library as
 * "wa" and "wb". Every call goes through batch, which adds the program folder and points
 * XDG_DATA_HOME at the test's data folder so added templates land there. album adds seed 2 and the
 * three photos, and cell reads one tab-separated field of the printed output.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "album/photo_columns.h"
#include "batch/batch_run.h"
#include "catalogue.h"
#include "photos/photo_fixtures.h"
#include "templates/layered_package.h"
#include "templates/lottie_json.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace {

// A file that cannot be opened reads as empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A Lottie animation of 100 frames at 1920 x 1080 whose two 800 x 600
// pictures stand in the left and the right half; the second one embedded.
QByteArray twoPictureLottie() {
    // A Lottie property that is not animated: "a" is 0 and the value sits in "k".
    auto fixed = [](QJsonValue v) { return QJsonObject{{"a", 0}, {"k", v}}; };
    // An image layer shown from frame 0 to 100. It is anchored at its centre (400, 300) and placed
    // at (x, 540), so with x = 480 the picture covers x 80 to 880, and with x = 1440 it covers
    // 1040 to 1840, both from y 240 to 840.
    auto picture = [&](int index, const char* ref, int x) {
        return QJsonObject{{"ty", 2},
                           {"ind", index},
                           {"refId", ref},
                           {"nm", ref},
                           {"ip", 0},
                           {"op", 100},
                           {"st", 0},
                           {"ks", QJsonObject{{"o", fixed(100)},
                                              {"r", fixed(0)},
                                              {"p", fixed(QJsonArray{x, 540, 0})},
                                              {"a", fixed(QJsonArray{400, 300, 0})},
                                              {"s", fixed(QJsonArray{100, 100, 100})}}}};
    };
    // image_0 points to an outside file under "images/". image_1 carries its picture inline, with
    // "e" set to 1.
    const QJsonObject root{
        {"v", "5.7.4"}, {"fr", 25}, {"ip", 0}, {"op", 100}, {"w", 1920}, {"h", 1080}, {"nm", "two"}, {"ddd", 0},
        {"assets",
         QJsonArray{QJsonObject{{"id", "image_0"}, {"w", 800}, {"h", 600}, {"u", "images/"}, {"p", "img_0.png"}, {"e", 0}},
                    QJsonObject{{"id", "image_1"},
                                {"w", 800},
                                {"h", 600},
                                {"u", ""},
                                {"p", "data:image/png;base64,iVBORw0KGgo="},
                                {"e", 1}}}},
        {"layers", QJsonArray{picture(1, "image_0", 480), picture(2, "image_1", 1440)}}};
    return QJsonDocument(root).toJson();
}

}  // namespace

// kalvimo-batch's template options on an album of three landscape photos
// (red, green, blue) and a library of two whole-frame templates of 100
// frames ("wa", "wb"): each instance plays four seconds.
class BatchTemplates : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString runtime = pf.path(QStringLiteral("runtime"));
    QString data = pf.path(QStringLiteral("data"));
    QStringList photoFiles;

    void SetUp() override {
        QDir().mkpath(runtime);
        QDir().mkpath(data);
        QDir().mkpath(pf.path(library::kDescriptionFolder));
        QDir().mkpath(pf.path(library::kMovieFolder));
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"),
                 package::wrap(writeLottieJson(templates::endingMovie().toJson()), 23));
        pf.write(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar"),
                 package::wrap(test::makeJpeg({1920, 1080}, test::JpegKind::Baseline, 1, Qt::darkGreen, Qt::darkGreen), 17));
        // Each photo is one plain colour, so a sampled pixel tells which photo a slot shows.
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            photoFiles << pf.path(QStringLiteral("in/%1.jpg").arg(i));
            test::writeFile(photoFiles.back(), test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, colours[i], colours[i]));
        }
    }
    void shipWholeFrameTemplates() {
        QStringList names{"wa", "wb"};
        // Only recipes with a single slot of no fixed size that are not portrait are kept. Each
        // kept recipe is set to 100 frames before it is written.
        for (auto recipe : templates::catalogue()) {
            // Stops once both names are used. If fewer suitable recipes exist, fewer templates are
            // written, and the listing check below would fail.
            if (names.isEmpty()) break;
            if (recipe.slotSizes.size() != 1 || !recipe.slotSizes[0].isEmpty() || recipe.orientation == QLatin1String("shu"))
                continue;
            recipe.frames = 100;
            const QString name = names.takeFirst();
            pf.write(library::kDescriptionFolder + "/" + name + ".rar",
                     package::wrap(recipe.description().toIniText().toUtf8(), 23));
            pf.write(library::kMovieFolder + "/" + name + ".rar", package::wrap(writeLottieJson(recipe.movie().toJson()), 23));
        }
    }
    test::BatchRun batch(QStringList args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        // Prepending in reverse order makes the list begin "--program-folder <path>".
        args.prepend(pf.path());
        args.prepend(QStringLiteral("--program-folder"));
        return test::runBatch(args, runtime, 120000, env);
    }
    test::BatchRun album(const QStringList& extra) {
        QStringList args{"--seed", "2", "--photos"};
        args << photoFiles << extra;
        return batch(args);
    }
    static QString cell(const test::BatchRun& r, int row, int column) {
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A missing row gives "?", and a missing column gives an empty string through value().
        return row < lines.size() ? lines[row].split(QLatin1Char('\t')).value(column) : QStringLiteral("?");
    }
};

TEST_F(BatchTemplates, ChangingOneInstanceLeavesTheOthersFramesAndOpensAgainAsSaved) {
    shipWholeFrameTemplates();
    const test::BatchRun listed = batch({"--list-templates"});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    // One line per shipped template.
    EXPECT_EQ(listed.out.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("wa\t"))) << listed.out.toStdString();
    // The orientation column may read either label, depending on which recipe was picked. "自带"
    // marks the template as shipped.
    EXPECT_TRUE(listed.out.contains(QStringLiteral("\t1\t横竖皆可1\t100\t自带\n")) ||
                listed.out.contains(QStringLiteral("\t1\t横1\t100\t自带\n")))
        << listed.out.toStdString();

    // Every instance on "wa" first, then the second one on "wb".
    const QStringList allWa{"--template-for", "1:wa", "--template-for", "2:wa", "--template-for", "3:wa"};
    struct Frame {
        const char* at;
        bool inChanged;
    } frames[] = {{"00:01.00", false}, {"00:03.50", false}, {"00:04.30", true}, {"00:07.70", true}, {"00:10.00", false}};
    int differing = 0;
    const QString album1 = pf.path("one.kvmalbum");
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.at);
        const QString before = pf.path(QStringLiteral("before.png")), after = pf.path(QStringLiteral("after.png"));
        const QString reopened = pf.path(QStringLiteral("reopened.png"));
        // The reference frame, with every instance on "wa".
        ASSERT_EQ(album(allWa + QStringList{"--frame-at", f.at, "--out", before}).code, 0);
        // The same album with instance 2 moved to "wb", saved as an album file and drawn at the
        // same time.
        const test::BatchRun changed =
            album(allWa + QStringList{"--template-for", "2:wb", "--save-album", album1, "--frame-at", f.at, "--out", after});
        ASSERT_EQ(changed.code, 0) << changed.err.toStdString();
        // Whole-frame templates may show the photo alike at some frame of the changed one.
        if (f.inChanged) differing += fileBytes(before) != fileBytes(after);
        else EXPECT_EQ(fileBytes(before), fileBytes(after));
        // The saved album is opened without any photo options and must draw the same bytes as the
        // frame it was saved with.
        const test::BatchRun opened = batch({"--open-album", album1, "--frame-at", f.at, "--out", reopened});
        ASSERT_EQ(opened.code, 0) << opened.err.toStdString();
        EXPECT_EQ(fileBytes(reopened), fileBytes(after));
    }
    // At least one sampled frame inside instance 2 must change, or the template choice had no
    // effect.
    EXPECT_GT(differing, 0) << "the changed instance looks as before";
}

TEST_F(BatchTemplates, ADrawnTemplateRepeatsWithTheSeed) {
    shipWholeFrameTemplates();
    // Photo 1 first gets "wa" and then asks for a drawn replacement. With the seed fixed, two runs
    // must print identical tables.
    const QStringList args{"--print-tables", "--template-for", "1:wa", "--template-for", "1:随机换一个"};
    const test::BatchRun one = album(args), two = album(args);
    ASSERT_EQ(one.code, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, two.out);
    // The only other template that takes the photo.
    EXPECT_EQ(QFileInfo(cell(one, 1, photos::kMoviePackage)).fileName(), QStringLiteral("wb.rar"));

    // An unknown template name is refused with exit code 2, and the message names it.
    const test::BatchRun bad = album({"--template-for", "1:nothing"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("nothing"))) << bad.err.toStdString();
}

TEST_F(BatchTemplates, AnAddedLottieFileIsDrawnAndShowsThePhotosInItsPictures) {
    // The file name holds a space and a "!". Both become underscores in the template name checked
    // below.
    const QString file = pf.path(QStringLiteral("两张 相片!.json"));
    test::writeFile(file, twoPictureLottie());
    const test::BatchRun added = batch({"--add-template", file});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    const QString name = added.out.trimmed();
    EXPECT_EQ(name, QStringLiteral("两张_相片_"));
    // Added templates are stored under the data folder as <name>/<name>.ini.
    EXPECT_TRUE(QFileInfo(data + "/Kalvimo2017/templates/" + name + "/" + name + ".ini").isFile());
    const test::BatchRun listed = batch({"--list-templates"});
    // No shipped templates are installed in this test, so the listing holds just the added one:
    // two slots, 100 frames, marked as a user template.
    EXPECT_EQ(listed.out, name + QStringLiteral("\t") + name + QStringLiteral("\t2\t横2\t100\t用户\n"));

    // Twelve photos, red and blue by turns: six instances of the only template.
    QStringList twelve;
    // Photos 0 and 2 alternate, giving red, blue, red and so on. Twelve photos in a two-slot
    // template make six instances.
    for (int i = 0; i < 12; ++i) twelve << photoFiles[i % 2 == 0 ? 0 : 2];
    const QString frame = pf.path(QStringLiteral("frame.png"));
    const test::BatchRun made = batch(QStringList{"--seed", "1", "--print-tables", "--frame-at", "00:06.00", "--out", frame,
                                                  "--photos"} +
                                      twelve);
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    // The row of the twelfth photo carries instance 6.
    EXPECT_EQ(cell(made, 12, photos::kFolder), QStringLiteral("6"));
    EXPECT_TRUE(cell(made, 12, photos::kMoviePackage).endsWith(name + ".rar"));
    const QImage picture(frame);
    ASSERT_EQ(picture.size(), QSize(1920, 1080));
    // At 6 s the second instance shows photos 3 and 4, red and blue. (480, 540) and (1440, 540)
    // are the picture centres. (960, 100) lies above both pictures, so it shows neither.
    const QColor left = picture.pixelColor(480, 540), right = picture.pixelColor(1440, 540), off = picture.pixelColor(960, 100);
    EXPECT_GT(left.red(), 180);
    EXPECT_LT(left.blue(), 80);
    EXPECT_GT(right.blue(), 180);
    EXPECT_LT(right.red(), 80);
    EXPECT_LT(off.red() + off.blue(), 120);

    // Removing a user template deletes its whole folder.
    const test::BatchRun removed = batch({"--remove-template", name});
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data + "/Kalvimo2017/templates/" + name));
    // Removing "wa" is refused with exit code 1 and the message about shipped templates.
    const test::BatchRun shipped = batch({"--remove-template", "wa"});
    EXPECT_EQ(shipped.code, 1);
    EXPECT_TRUE(shipped.err.contains(QStringLiteral("自带的模板不能删除"))) << shipped.err.toStdString();
}

}  // namespace kvm
