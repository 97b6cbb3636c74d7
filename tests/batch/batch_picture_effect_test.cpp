/*
 * Tests the batch tool's --picture-effect option. Values it cannot use are refused with exit code
 * 2 and a message naming them, and an installed effect shows in a DVD album from its start time
 * on. The fixture writes a plain dark cyan photo, so any magenta pixel can only come from the
 * effect. installEffect writes every production and preview frame of effect slot 0 as the same
 * magenta block.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "batch/batch_run.h"
#include "core/work_paths.h"
#include "effects/picture_effect_rows.h"
#include "mcl/mcl_test_media.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

namespace pe = effects::picture;

namespace {

// The bounds allow for colour shifts from encoding. Dark cyan has low red, so the photo alone
// never passes.
bool magenta(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() > 180; }

}  // namespace

class BatchPictureEffect : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString photo = pf.path(QStringLiteral("in/photo.jpg"));

    void SetUp() override {
        test::writeSmallAlbumContent(pf);
        // Both colours are the same, so every pixel of the photo is dark cyan.
        test::writeFile(photo, test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, Qt::darkCyan, Qt::darkCyan));
        QDir().mkpath(pf.path(QStringLiteral("runtime")));
    }
    // Effect 1 as a magenta block at (200, 200), 400 x 300, in every frame.
    void installEffect() {
        QImage block(400, 300, QImage::Format_ARGB32);
        block.fill(QColor(255, 0, 255));
        block.setOffset(QPoint(200, 200));
        // Slot 0 is the effect the options call by number 1.
        QDir().mkpath(pf.path(pe::effectFolder(0)));
        for (int n = 1; n <= pe::kFrameCount; ++n) {
            ASSERT_TRUE(block.save(pe::productionFramePath(WorkPaths(pf.path()), 0, n)));
            ASSERT_TRUE(block.save(pe::previewFramePath(WorkPaths(pf.path()), 0, n)));
        }
    }
    using Run = test::BatchRun;
    Run batch(const QStringList& args) {
        Run r = test::runBatch(QStringList{"--program-folder", pf.path(), "--seed", "1", "--photos", photo} + args,
                               pf.path(QStringLiteral("runtime")));
        r.out = r.out.trimmed();
        return r;
    }
};

TEST_F(BatchPictureEffect, BadValuesExitTwoNamingThem) {
    // Before anything is installed, even a well-formed picture-effect value is refused.
    const Run missing = batch({"--picture-effect", "画面特效1@00:04"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("先安装画面特效"))) << missing.err.toStdString();

    installEffect();
    // Said in Chinese, as the program says it.
    const struct {
        const char* bad;
        const char* says;
    } cases[] = {
        {"画面特效0@00:04", "没有名为“画面特效0”的画面特效，可选："},
        {"画面特效1@4", "不是“分:秒”"},
        {"画面特效1@00:61", "不是“分:秒”"},
        {"画面特效1", "应为“特效名@分:秒”"},
        {"粒子特效5@00:01", "没有名为“粒子特效5”"},
    };
    for (const auto& [bad, says] : cases) {
        // A valid particle effect comes first, so the refusal must come from the bad value. The
        // output file must not exist afterwards, so nothing is written before the options are
        // checked.
        const Run r = batch({"--picture-effect", "粒子特效6@00:01", "--picture-effect", QString::fromUtf8(bad), "--kind",
                             "DVD", "--out", pf.path(QStringLiteral("never.mpg"))});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(bad))) << bad << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(says))) << bad << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pf.path(QStringLiteral("never.mpg")))) << bad;
    }
    // The last minute and second of the clock are accepted. This run installs nothing extra for
    // particle effect 10 and still exits 0.
    EXPECT_EQ(batch({"--picture-effect", "粒子特效10@59:59"}).code, 0);
}

TEST_F(BatchPictureEffect, DvdShowsTheEffectFromItsStartTimeOn) {
    installEffect();
    const QString out = pf.path(QStringLiteral("album.mpg"));
    // The full picture: the effect's place is measured in album pixels.
    const Run r = batch({"--picture-effect", "画面特效1@00:04", "--kind", "DVD", "--size", "1920x1080", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The block spans x 200 to 600 and y 200 to 500. (400, 350) lies inside it, and (100, 350)
    // lies to its left in the 1920x1080 album.
    const std::vector<QColor> inside = test::coloursAt(out.toStdString(), QPoint(400, 350));
    const std::vector<QColor> outside = test::coloursAt(out.toStdString(), QPoint(100, 350));
    // One colour is sampled per frame of the album, 200 in all.
    ASSERT_EQ(inside.size(), 200u);
    ASSERT_EQ(outside.size(), 200u);
    // Frame i (from 0) is the picture composed after i album frames; the
    // clock reads 00:04 after 100, so frame 101 (4.04 s) is the first with
    // the effect.
    for (size_t i = 0; i < inside.size(); ++i) {
        EXPECT_EQ(magenta(inside[i]), i >= 101) << "frame " << i;
        EXPECT_FALSE(magenta(outside[i])) << "frame " << i;
    }
}

}  // namespace kvm
