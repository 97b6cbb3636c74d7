#include <QJsonDocument>
#include <gtest/gtest.h>

#include "templates/lottie_movie.h"

namespace kvm {
namespace {

// Found by fuzzing: replacing the picture of an id also turned an asset of
// the same (missing) id that is not a picture into one without a size, so
// the movie no longer loaded after our own edit.
TEST(LottieMovie, ReplacingAPictureLeavesOtherAssetsOfTheSameIdAlone) {
    const QByteArray json = R"({"assets":[
        {"e":0,"h":1080,"#p":"picture_0.rar","u":"../../pic/","]":1920},
        {"e":0,"h":1080,"p":"picture_1.rar","u":"","w":1920}],
        "ip":0,"op":150,"fr":25,"w":1920,"h":1080,"layers":[]})";
    LottieMovie movie;
    QString error;
    ASSERT_TRUE(movie.loadJson(json, QStringLiteral("/m/wjj_01/movie.json"), &error)) << error.toStdString();
    ASSERT_EQ(movie.images().size(), 1u);
    movie.replaceImageFile(movie.images().front().id, QStringLiteral("fit_1.png"));
    LottieMovie again;
    EXPECT_TRUE(again.loadJson(movie.toJson(), movie.path(), &error)) << error.toStdString();
    ASSERT_EQ(again.images().size(), 1u);
    EXPECT_EQ(again.images().front().relativePath, QStringLiteral("fit_1.png"));
}

}  // namespace
}  // namespace kvm
