/*
 * Checks TemplatePlayer against small Lottie movies built in code, mostly a 50-frame movie whose
 * left half shows the starting picture and whose right half shows a slot picture that fades in.
 * The Instance helper lays out a program folder so that the movie sits two levels below the folder
 * whose pic holds picture_0, and it writes every picture as JPEG data under a .rar name. Each test
 * loads with setMovie and waits with waitForPictures. It then sets frames or variables and samples
 * frame() at points given in 1920 x 1080 movie space, scaled to the player's size.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "lottie_builder.h"
#include "pieces.h"
#include "templates/lottie_json.h"
#include "templates/template_player.h"
#include "test_support.h"

namespace kvm {

using namespace lottie;

namespace {

// A working tree like production's: the instance folder two levels below
// the folder whose "pic" holds the starting picture.
struct Instance {
    test::ProgramFolder pf;
    // The instance folder is tp_wjj/tp_wjj/tp_wjj_1, and its grandparent's pic holds the starting
    // picture.
    QString folder = pf.path(QStringLiteral("tp_wjj/tp_wjj/tp_wjj_1"));
    QString movie = folder + QStringLiteral("/w_j_1.rar");

    Instance() { QDir().mkpath(folder); }
    // Saves a filled JPEG at quality 95 under the given name and creates its folder first; the
    // .rar names below still hold JPEG data.
    void picture(const QString& relative, QSize size, QColor color) const {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        QDir().mkpath(QFileInfo(pf.path(relative)).path());
        img.save(pf.path(relative), "JPG", 95);
    }
    void startPicture(QColor color) const { picture(QStringLiteral("tp_wjj/pic/picture_0.rar"), {1920, 1080}, color); }
    void slot(int k, QSize size, QColor color) const {
        picture(QStringLiteral("tp_wjj/tp_wjj/tp_wjj_1/picture_%1.rar").arg(k), size, color);
    }
    // Writes the given bytes as the movie and replaces any earlier content.
    void write(const QByteArray& json) const {
        QFile f(movie);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(json);
    }
};

// Left half shows the starting picture, right half slot 1, over 50 frames;
// slot 1 fades in over the frames and sits on the "xc_alpha" layer.
QByteArray twoHalves(bool withMarker = true, QSize slot = {960, 1080}) {
    Movie m(50);
    templates::declarePictures(m, {slot});
    Layer& old = templates::startPicture(m);
    // Masks the starting picture to its left 960 columns, so the right half shows only the slot.
    old.addMask(mask(pathProperty(rectPath(QRectF(0, 0, 960, 1080)))));
    Layer& p = templates::photo(m, 1, slot, {1440, 540});
    Transform t;
    // The anchor at the slot's centre makes the position put that centre at (1440, 540), the
    // middle of the right half.
    t.anchor = fixed({slot.width() / 2.0, slot.height() / 2.0, 0});
    t.position = fixed({1440, 540, 0});
    // Opacity rises linearly from 0 at frame 0 to 100 at frame 49.
    t.opacity = tween(0, {0}, 49, {100}, kLinear);
    p.transform(t).name(QStringLiteral("xc_alpha"));
    QJsonObject json = m.toJson();
    // Without the marker key the player must refuse the movie.
    if (!withMarker) json.remove(movie::kMarkerKey);
    return writeLottieJson(json);
}

// Samples the rendered frame at a point in 1920 x 1080 movie space; on an 800 x 450 frame, (1600,
// 540) reads pixel (666, 225).
QColor at(TemplatePlayer& player, QPoint p) {
    const QImage& img = player.frame();
    return img.pixelColor(p.x() * img.width() / 1920, p.y() * img.height() / 1080);
}

// Per-channel tolerance, 24 by default, absorbs JPEG loss and scaling; alpha is not compared.
bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

TEST(TemplatePlayer, FindsPicturesByTheirRelativePathsAndRaisesPicture0) {
    Instance in;
    in.startPicture(QColor(200, 30, 30));
    in.slot(1, {960, 1080}, QColor(30, 30, 200));
    in.write(twoHalves());
    TemplatePlayer player(QSize(800, 450));
    QSignalSpy commands(&player, &TemplatePlayer::OnFSCommand);
    ASSERT_TRUE(player.setMovie(in.movie)) << player.error().toStdString();
    EXPECT_EQ(commands.count(), 0);  // raised after the load call returns
    ASSERT_TRUE(waitForPictures(player, 5000));
    ASSERT_EQ(commands.count(), 1);
    // The command's first argument names the picture.
    EXPECT_EQ(commands.at(0).at(0).toString(), QStringLiteral("picture_0"));
    EXPECT_EQ(player.totalFrames(), 50);
    EXPECT_EQ(player.getVariable(movie::kMarkerVariable), movie::kMarkerValue);
    EXPECT_EQ(player.frame().size(), QSize(800, 450));
    // At frame 49 the slot is fully opaque.
    player.setFrameNum(49);
    EXPECT_TRUE(near(at(player, {300, 540}), QColor(200, 30, 30)));
    EXPECT_TRUE(near(at(player, {1600, 540}), QColor(30, 30, 200)));
}

TEST(TemplatePlayer, FrameNumIsClampedToTheMovie) {
    Instance in;
    in.startPicture(Qt::red);
    in.slot(1, {960, 1080}, Qt::blue);
    in.write(twoHalves());
    TemplatePlayer player(QSize(480, 270));
    ASSERT_TRUE(player.setMovie(in.movie));
    ASSERT_TRUE(waitForPictures(player, 5000));
    // Asks outside the movie clamp to 0 or to 49, the last of its 50 frames.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {25, 25}, {49, 49}, {50, 49}, {400, 49}};
    for (const auto& [asked, shown] : cases) {
        player.setFrameNum(asked);
        EXPECT_EQ(player.frameNum(), shown) << asked;
    }
    // The first frame shows the slot layer fully transparent, the last fully there.
    player.setFrameNum(-1);
    EXPECT_LT(at(player, {1600, 540}).alpha(), 20);
    // 99 clamps to frame 49.
    player.setFrameNum(99);
    EXPECT_TRUE(near(at(player, {1600, 540}), QColor(Qt::blue)));
}

TEST(TemplatePlayer, XcAlphaSetsTheOpacityOfItsLayer) {
    Instance in;
    in.startPicture(Qt::red);
    in.slot(1, {960, 1080}, Qt::blue);
    in.write(twoHalves());
    TemplatePlayer player(QSize(480, 270));
    ASSERT_TRUE(player.setMovie(in.movie));
    // Set before the pictures arrive and still in force after they do, so the slot layer stays
    // hidden.
    player.setVariable(QStringLiteral("xc_alpha"), QStringLiteral("0"));
    ASSERT_TRUE(waitForPictures(player, 5000));
    player.setFrameNum(49);
    EXPECT_LT(at(player, {1600, 540}).alpha(), 20);
    EXPECT_TRUE(near(at(player, {300, 540}), QColor(Qt::red)));
    // Takes effect on the current frame without another setFrameNum.
    player.setVariable(QStringLiteral("xc_alpha"), QStringLiteral("100"));
    EXPECT_TRUE(near(at(player, {1600, 540}), QColor(Qt::blue)));
}

// The same player reloads the same movie after the starting picture is rewritten, and each load
// shows the new colour.
TEST(TemplatePlayer, NewStartingPictureIsUsedOnTheNextLoad) {
    Instance in;
    in.slot(1, {960, 1080}, Qt::blue);
    in.write(twoHalves());
    TemplatePlayer player(QSize(480, 270));
    for (QColor c : {QColor(220, 20, 20), QColor(20, 200, 20)}) {
        in.startPicture(c);
        ASSERT_TRUE(player.setMovie(in.movie));
        ASSERT_TRUE(waitForPictures(player, 5000));
        EXPECT_TRUE(near(at(player, {300, 540}), c)) << c.name().toStdString();
    }
}

TEST(TemplatePlayer, PictureOfAnotherSizeIsFittedIntoItsBox) {
    Instance in;
    in.startPicture(Qt::red);
    in.slot(1, {480, 1080}, Qt::green);  // narrower than its 960 x 1080 box
    in.write(twoHalves());
    TemplatePlayer player(QSize(960, 540));
    ASSERT_TRUE(player.setMovie(in.movie));
    ASSERT_TRUE(waitForPictures(player, 5000));
    player.setFrameNum(49);
    EXPECT_TRUE(near(at(player, {1440, 540}), QColor(Qt::green)));
    // Beside the fitted picture: a darkened copy of it, not the picture itself.
    const QColor side = at(player, {1000, 540});
    EXPECT_LT(side.green(), 160);
    EXPECT_GT(side.green(), side.red());
}

TEST(TemplatePlayer, BrokenMoviesFailTheirLoadWithoutHanging) {
    struct Case {
        const char* name;
        std::function<void(Instance&)> prepare;
    };
    // Each case breaks the load in one way: bad bytes, a missing marker, a missing or undecodable
    // picture, or no movie file.
    const Case cases[] = {
        {"not json", [](Instance& in) { in.write("this is not a movie"); }},
        {"json but not lottie", [](Instance& in) { in.write("{\"hello\": 1}"); }},
        {"no marker", [](Instance& in) { in.startPicture(Qt::red); in.slot(1, {960, 1080}, Qt::blue); in.write(twoHalves(false)); }},
        {"missing slot picture", [](Instance& in) { in.startPicture(Qt::red); in.write(twoHalves()); }},
        {"missing starting picture", [](Instance& in) { in.slot(1, {960, 1080}, Qt::blue); in.write(twoHalves()); }},
        {"picture that is not an image", [](Instance& in) {
             in.startPicture(Qt::red);
             in.write(twoHalves());
             QFile f(in.folder + QStringLiteral("/picture_1.rar"));
             f.open(QIODevice::WriteOnly);
             f.write("garbage");
         }},
        {"no file", [](Instance&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance in;
        c.prepare(in);
        TemplatePlayer player(QSize(320, 180));
        EXPECT_FALSE(player.setMovie(in.movie));
        EXPECT_FALSE(player.error().isEmpty());
        // A short 200 ms wait; a failed load must not report its pictures as ready.
        EXPECT_FALSE(waitForPictures(player, 200));
        // A failed load leaves the player with no frames.
        EXPECT_EQ(player.totalFrames(), 0);
        EXPECT_EQ(player.frame().size(), QSize(320, 180));  // still paints something
    }
}

}  // namespace kvm
