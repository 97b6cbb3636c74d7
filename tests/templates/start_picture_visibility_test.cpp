#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/work_paths.h"
#include "templates/layered_package.h"
#include "templates/lottie_movie.h"
#include "templates/template_library.h"
#include "templates/template_player.h"
#include "test_support.h"

namespace kvm {

using namespace library;

// The album preview jumps into a template without drawing the one before
// it when the template no longer shows its starting picture at that frame.
// For every shipped template, a frame said not to show it must be the same
// whatever the starting picture is.
TEST(StartPictureVisibility, FramesSaidNotToShowTheStartingPictureDoNotDependOnIt) {
    WorkPaths paths(kvm::test::builtProgramDir());
    Board main(QStringLiteral("TForm1"));
    load(main, paths);
    const Table& t = main.table(kTemplateTable);
    ASSERT_GE(t.count(), 30);
    QTemporaryDir work;
    // Two very different starting pictures, the declared size of the movies'.
    const QString black = work.filePath(QStringLiteral("black.jpg"));
    const QString white = work.filePath(QStringLiteral("white.jpg"));
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(black, "JPG"));
    picture.fill(QColor(255, 40, 200));
    ASSERT_TRUE(picture.save(white, "JPG"));
    int hiddenFrames = 0, frames = 0;
    for (int r = 0; r < t.count(); ++r) {
        SCOPED_TRACE(t.cell(r, kColType).toStdString());
        const QString folder = work.filePath(QStringLiteral("tp/%1").arg(r));
        QDir().mkpath(folder);
        const QString movieFile = folder + QStringLiteral("/movie.json");
        QString error;
        ASSERT_TRUE(package::expandFile(t.cell(r, kColMoviePath), movieFile, 23, &error)) << error.toStdString();
        LottieMovie movie;
        ASSERT_TRUE(movie.load(movieFile, &error)) << error.toStdString();
        // Grey slot pictures of their declared sizes.
        for (const auto& image : movie.images()) {
            if (image.id == QLatin1String("picture_0")) continue;
            QImage slot(image.declaredSize, QImage::Format_RGB32);
            slot.fill(QColor(90, 120, 90));
            ASSERT_TRUE(slot.save(image.fullPath, "JPG"));
        }
        TemplatePlayer a(QSize(192, 108)), b(QSize(192, 108));
        a.setStartingPicture(black);
        b.setStartingPicture(white);
        ASSERT_TRUE(a.loadNow(movieFile, 0)) << a.error().toStdString();
        ASSERT_TRUE(b.loadNow(movieFile, 0)) << b.error().toStdString();
        for (int f = 0; f < movie.totalFrames(); ++f) {
            ++frames;
            if (movie.mayShowImageAt(QStringLiteral("picture_0"), f)) continue;
            ++hiddenFrames;
            a.setFrameNum(f);
            b.setFrameNum(f);
            ASSERT_EQ(a.frame(), b.frame()) << "frame " << f;
        }
        // The template opens on the starting picture.
        EXPECT_TRUE(movie.mayShowImageAt(QStringLiteral("picture_0"), 0));
    }
    // Most frames of most templates are known not to show it, or jumps gain nothing.
    EXPECT_GT(hiddenFrames, frames / 2) << hiddenFrames << " of " << frames;
}

}  // namespace kvm
