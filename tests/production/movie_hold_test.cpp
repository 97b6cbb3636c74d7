/*
 * Tests findMovieHold, which reads a Lottie-style animation (ip/op frame range, layers with ks
 * transforms, keyframes with t, s and h) and the number of frames shown. It returns the start and
 * length of the longest stretch where nothing moves. Each case feeds one JSON animation and checks
 * both numbers. Still stretches count inclusively, so keys standing at 20 and 70 give from 20,
 * length 51. A layer leaving, a precomposition, or an expression cuts or prevents the stretch.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "production/movie_hold.h"

namespace kvm {

namespace {

// Invalid JSON or a non-object document gives an empty object here.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

}  // namespace

TEST(MovieHold, LongestStillRunBeforeTheHandOver) {
    struct Case {
        const char* name;
        const char* json;
        int shown, from, length;
    } cases[] = {
        {"slides in, stands, slides out",
         R"({"ip":0,"op":100,"layers":[{"ip":0,"op":100,"ks":{"p":{"a":1,"k":[
             {"t":0,"s":[0,0]},{"t":20,"s":[50,0]},{"t":70,"s":[50,0]},{"t":100,"s":[99,0]}]}}}]})",
         100, 20, 51},
        {"a second layer leaves in the middle of the still part",
         R"({"ip":0,"op":100,"layers":[{"ip":0,"op":100,"ks":{"p":{"a":1,"k":[
             {"t":0,"s":[0,0]},{"t":20,"s":[50,0]},{"t":70,"s":[50,0]},{"t":100,"s":[99,0]}]}}},
             {"ip":0,"op":40,"ks":{}}]})",
         100, 40, 31},
        {"a held keyframe jumps at its next key",
         R"({"ip":0,"op":100,"layers":[{"ip":0,"op":100,"ks":{"o":{"a":1,"k":[
             {"t":0,"s":[100],"h":1},{"t":30,"s":[0],"h":1},{"t":99,"s":[0]}]}}}]})",
         100, 30, 69},
        {"start time shifts the keys",
         R"({"ip":0,"op":100,"layers":[{"ip":0,"op":100,"st":10,"ks":{"p":{"a":1,"k":[
             {"t":0,"s":[0,0]},{"t":20,"s":[50,0]},{"t":70,"s":[50,0]},{"t":80,"s":[99,0]}]}}}]})",
         100, 30, 51},
        {"a precomposition counts as moving while it lasts",
         R"({"ip":0,"op":100,"assets":[{"id":"c","layers":[]}],"layers":[{"ip":10,"op":60,"refId":"c","ks":{}}]})",
         100, 60, 39},
        {"an expression counts as moving",
         R"({"ip":0,"op":100,"layers":[{"ip":0,"op":100,"ks":{"r":{"a":0,"k":0,"x":"time*10"}}}]})",
         100, 0, 0},
        {"a slow drift after the arrival is a place to wait, once the last picture has gone",
         R"({"ip":0,"op":160,"layers":[{"ip":0,"op":27,"ks":{"p":{"a":1,"k":[
             {"t":0,"s":[960,540]},{"t":26,"s":[-960,540]}]}}},
             {"ip":0,"op":160,"ks":{"p":{"a":1,"k":[
             {"t":0,"s":[2880,540]},{"t":26,"s":[960,540]},{"t":160,"s":[900,540]}]},
             "s":{"a":1,"k":[{"t":26,"s":[100,100]},{"t":160,"s":[110,110]}]}}}]})",
         160, 27, 1},
        {"a fast pan is no place to wait",
         R"({"ip":0,"op":160,"layers":[{"ip":0,"op":160,"ks":{"p":{"a":1,"k":[
             {"t":0,"s":[2880,540]},{"t":26,"s":[960,540]},{"t":160,"s":[-40,540]}]}}}]})",
         160, 0, 0},
        {"an ending shorter than its album frames stands on its last frame",
         R"({"ip":0,"op":30,"layers":[{"ip":0,"op":30,"ks":{"s":{"a":1,"k":[
             {"t":0,"s":[100,100]},{"t":29,"s":[120,120]}]}}}]})",
         100, 29, 70},
    };
    // Case two: the second layer lasts until frame 40, so the still part runs 40..70, giving
    // length 31. With a start time of 10, the still keys move to 30..80, giving from 30 and length
    // 51 again.
    for (const Case& c : cases) {
        const MovieHold hold = findMovieHold(parse(c.json), c.shown);
        EXPECT_EQ(hold.from, c.from) << c.name;
        EXPECT_EQ(hold.length, c.length) << c.name;
    }
}

}  // namespace kvm
