/*
 * Tests the import of user-made animation JSON files as templates. library::addUserTemplate checks
 * a file, copies it into a new folder under userTemplateFolder and returns that folder's name; on
 * refusal it returns an empty name and fills the error text. library::load then turns each such
 * folder into template table rows, and removeUserTemplate deletes a folder again. The helpers
 * build one valid animation and variants with a single change. The fixture points XDG_DATA_HOME
 * into a throw-away ProgramFolder, so the user template folder lies inside it.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "templates/template_library.h"
#include "templates/user_template_folder.h"
#include "templates/user_templates.h"
#include "test_support.h"

namespace kvm {

namespace {

// A property that does not change over time: a is 0 and k holds its one value.
QJsonObject fixed(QJsonValue v) { return QJsonObject{{"a", 0}, {"k", v}}; }

QJsonObject pictureLayer(int index, const QString& ref) {
    // An image layer (ty 2) that shows asset ref from frame 0 to 50. It sits at 960,540, the
    // centre of the 1920 x 1080 canvas, at opacity 100 and scale 100 on each axis.
    return QJsonObject{{"ty", 2}, {"ind", index}, {"refId", ref}, {"ip", 0}, {"op", 50}, {"st", 0},
                       {"ks", QJsonObject{{"o", fixed(100)}, {"p", fixed(QJsonArray{960, 540, 0})},
                                          {"a", fixed(QJsonArray{0, 0, 0})}, {"s", fixed(QJsonArray{100, 100, 100})}}}};
}

// A playable animation of 50 frames with two pictures: 800 x 600 and 300 x 500.
QJsonObject goodLottie() {
    // Asset a names an outside file under images/; asset b is embedded (e is 1). The expected
    // table row shows that both count as pictures.
    return QJsonObject{{"v", "5.7.4"}, {"fr", 25}, {"ip", 0}, {"op", 50}, {"w", 1920}, {"h", 1080},
                       {"assets", QJsonArray{QJsonObject{{"id", "a"}, {"w", 800}, {"h", 600}, {"u", "images/"}, {"p", "a.png"}},
                                             QJsonObject{{"id", "b"}, {"w", 300}, {"h", 500}, {"u", ""}, {"p", "data:image/png;base64,AA=="}, {"e", 1}}}},
                       {"layers", QJsonArray{pictureLayer(1, "a"), pictureLayer(2, "b")}}};
}

// Each refused case starts from the valid animation and differs in one respect only, so the error
// text can be traced to that one change.
QJsonObject with(std::function<void(QJsonObject&)> change) {
    QJsonObject o = goodLottie();
    change(o);
    return o;
}

void setAsset(QJsonObject& o, int i, const char* key, QJsonValue v) {
    // Qt's JSON containers hand out copies, so the asset is taken out, changed, and written back
    // through the array and then the object; editing a alone would leave o as it was.
    QJsonArray assets = o["assets"].toArray();
    QJsonObject a = assets[i].toObject();
    a[key] = v;
    assets[i] = a;
    o["assets"] = assets;
}

}  // namespace

// The user template folder lives in a test folder of its own.
class UserTemplates : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    // This is read when the fixture is constructed, before SetUp overwrites it, so TearDown can
    // restore the caller's value or unset the variable when it was empty.
    QByteArray oldData = qgetenv("XDG_DATA_HOME");
    void SetUp() override { qputenv("XDG_DATA_HOME", pf.path("data").toUtf8()); }
    void TearDown() override {
        if (oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldData);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        pf.write("in/" + name, bytes);
        // The returned full path is what addUserTemplate is given.
        return pf.path("in/" + name);
    }
    QStringList userFolders() {
        // Hidden folders are listed too, so they also count in the equality and emptiness checks.
        return QDir(library::userTemplateFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(UserTemplates, AGoodFileBecomesATemplateOfItsPictures) {
    // The folder sits under the XDG_DATA_HOME that SetUp set, so everything the test adds stays
    // inside pf.
    EXPECT_TRUE(library::userTemplateFolder().startsWith(pf.path("data/Kalvimo2017/templates/")));
    QString error;
    const QString name = library::addUserTemplate(write("婚礼 1.json", QJsonDocument(goodLottie()).toJson()), &error);
    // The expected name shows the space turned into an underscore and the .json extension dropped.
    ASSERT_EQ(name, QStringLiteral("婚礼_1")) << error.toStdString();
    EXPECT_EQ(userFolders(), QStringList{name});
    // The same file again gets a name of its own.
    EXPECT_EQ(library::addUserTemplate(pf.path("in/婚礼 1.json"), &error), QStringLiteral("婚礼_1_2"));

    Board main(QStringLiteral("TForm1"));
    defineMainBoard(main);
    // The description and movie folders must exist for load to run. With nothing else in the
    // program folder, the table holds only the two user templates.
    QDir().mkpath(pf.path(library::kDescriptionFolder));
    QDir().mkpath(pf.path(library::kMovieFolder));
    const WorkPaths paths(pf.path(), &main);
    library::Report report = library::load(main, paths);
    EXPECT_TRUE(report.problems.isEmpty()) << library::reportMessage(report).toStdString();
    const Table& t = main.table(library::kTemplateTable);
    ASSERT_EQ(t.count(), 2);
    // Expected columns: name, kind label, 2 slots, then widths 800 and 300 and heights 600 and
    // 500. The wider 800 x 600 picture is heng and the taller 300 x 500 one is shu; slot names are
    // numbered from 1.
    EXPECT_EQ(t.row(0).mid(0, 7), (QStringList{name, "用户模板", "2", "|800|300|", "|600|500|", "|heng|shu|",
                                              "|picture_1|picture_2|"}));
    // The frame column carries the animation's op value, 50.
    EXPECT_EQ(t.cell(0, library::kTemplateTableFrameColumn), QStringLiteral("50"));
    EXPECT_TRUE(library::isUserTemplate(t.cell(0, library::kColMoviePath)));
    // The advanced table gets one row per picture slot: two here.
    EXPECT_EQ(main.table(library::kAdvancedTable).count(), 2);  // one landscape and one portrait slot

    // A folder damaged by hand is left out by name; the other one loads.
    QFile::resize(library::userTemplateFolder() + name + "/" + name + ".rar", 20);
    // After one copy's .rar is truncated to 20 bytes, the reload drops that template and names it
    // in the report. t is a reference into main, so it sees the new count.
    report = library::load(main, paths);
    EXPECT_EQ(t.count(), 1);
    EXPECT_TRUE(library::reportMessage(report).contains(name)) << library::reportMessage(report).toStdString();

    EXPECT_TRUE(library::removeUserTemplate(name, &error)) << error.toStdString();
    // The second removal fails because the folder is already gone.
    EXPECT_FALSE(library::removeUserTemplate(name, &error));
    // A name that climbs out of the user folder is refused, with the error text checked on the
    // next line.
    EXPECT_FALSE(library::removeUserTemplate("../data", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("自带的模板不能删除"))) << error.toStdString();
    // Only the second import, with its _2 suffix, remains.
    EXPECT_EQ(userFolders(), QStringList{"婚礼_1_2"});
}

TEST_F(UserTemplates, EachBadFileIsRefusedWithItsReasonAndNothingIsAdded) {
    QJsonArray many;
    // 65 assets, one more than the limit the expected reason names.
    for (int i = 0; i < 65; ++i) many.append(QJsonObject{{"id", QString::number(i)}, {"w", 10}, {"h", 10}, {"p", "x.png"}});
    QJsonObject text = pictureLayer(3, "a");
    text["ty"] = 5;
    QJsonObject expression = pictureLayer(3, "a");
    // An opacity property that carries an expression string in x.
    expression["ks"] = QJsonObject{{"o", QJsonObject{{"a", 0}, {"k", 100}, {"x", "wiggle(2, 30)"}}}};
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"not.json", "{\"v\": \"5.7\", ", "不是 JSON 文件"},
        {"noimage.json", QJsonDocument(with([](QJsonObject& o) { o["assets"] = QJsonArray(); })).toJson(), "没有图片素材"},
        {"zero.json", QJsonDocument(with([](QJsonObject& o) { setAsset(o, 1, "w", 0); })).toJson(), "0x500"},
        {"huge.json", QJsonDocument(with([](QJsonObject& o) { setAsset(o, 0, "w", 7681); })).toJson(), "7681x600"},
        {"many.json", QJsonDocument(with([&](QJsonObject& o) { o["assets"] = many; })).toJson(), "超过 64 个"},
        {"long.json", QJsonDocument(with([](QJsonObject& o) { o["op"] = 15001; })).toJson(), "15001 帧"},
        {"expr.json",
         QJsonDocument(with([&](QJsonObject& o) { o["layers"] = QJsonArray{pictureLayer(1, "a"), expression}; })).toJson(),
         "表达式"},
        {"text.json", QJsonDocument(with([&](QJsonObject& o) { o["layers"] = QJsonArray{pictureLayer(1, "a"), text}; })).toJson(),
         "文字图层"},
        {"nolottie.json", "{\"hello\": 1}", "不是 Lottie 动画"},
        {"big.json", QByteArray(), "50 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.name, c.bytes);
        // An empty byte array marks the size case. The file is grown to one byte over
        // kMaxLottieBytes, and the expected reason is the size limit.
        if (c.bytes.isEmpty()) ASSERT_TRUE(QFile::resize(file, library::kMaxLottieBytes + 1));
        QString error;
        EXPECT_TRUE(library::addUserTemplate(file, &error).isEmpty());
        // Each refusal must name the file in the platform's own path form as well as give its
        // reason.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    // No refused file may leave a folder behind, hidden or not.
    EXPECT_TRUE(userFolders().isEmpty()) << userFolders().join(",").toStdString();
}

}  // namespace kvm
