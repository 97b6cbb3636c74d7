#include <gtest/gtest.h>

#include "photos/photo_fixtures.h"
#include "production/disc_image.h"
#include "test_support.h"

namespace kvm {

// The CUE sheet of a VCD or SVCD names its bin file in quotes on one line:
// a name that would break that line gets no image, and says so in Chinese.
TEST(DiscImageName, NamesThatWouldBreakTheCueSheetAreRefused) {
    struct Case {
        const char* kind;
        QString out;
        bool refused;
    };
    const Case cases[] = {
        {"VCD", QStringLiteral("/tmp/假期 2017.mpg"), false},
        {"SVCD", QStringLiteral("/tmp/相册\"一\".mpg"), true},
        {"VCD", QStringLiteral("/tmp/相册\n一.mpg"), true},
        {"SVCD", QStringLiteral("/tmp/相册\t一.mpg"), true},
        {"DVD", QStringLiteral("/tmp/相册\"一\".mpg"), false},  // no CUE sheet
    };
    for (const Case& c : cases) {
        const QString problem = discImageNameProblem(QLatin1String(c.kind), c.out);
        EXPECT_EQ(!problem.isEmpty(), c.refused) << c.kind << " " << c.out.toStdString();
        EXPECT_FALSE(problem.contains(QLatin1Char('\n'))) << problem.toStdString();
        EXPECT_FALSE(test::hasEnglishProse(problem)) << problem.toStdString();
    }
    // The maker refuses such a name before any tool runs.
    test::ProgramFolder pf;
    const QString mpeg = pf.path(QStringLiteral("相册\"一\".mpg"));
    test::writeFile(mpeg, "mpeg");
    DiscImageMaker maker;
    DiscImageRequest request;
    request.kind = QStringLiteral("VCD");
    request.tvSystem = QStringLiteral("PAL");
    request.mpegPath = mpeg;
    const DiscImageResult result = maker.make(request);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.problem.contains(QStringLiteral("引号"))) << result.problem.toStdString();
    EXPECT_TRUE(result.written.isEmpty());
}

}  // namespace kvm
