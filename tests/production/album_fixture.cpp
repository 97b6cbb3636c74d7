#include "production/album_fixture.h"

#include "catalogue.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "photos/photo_fixtures.h"
#include "templates/lottie_json.h"
#include "templates/layered_package.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm::test {

void writeSmallAlbumContent(const ProgramFolder& pf) {
    for (auto recipe : templates::catalogue()) {
        if (recipe.orientation != QLatin1String("shuheng") || recipe.slotSizes.size() != 1 ||
            !recipe.slotSizes[0].isEmpty())
            continue;
        recipe.frames = 100;
        pf.write(library::kDescriptionFolder + QStringLiteral("/a.rar"),
                 package::wrap(recipe.description().toIniText().toUtf8(), 23));
        pf.write(library::kMovieFolder + QStringLiteral("/a.rar"), package::wrap(writeLottieJson(recipe.movie().toJson()), 23));
        break;
    }
    pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap(writeLottieJson(templates::endingMovie().toJson()), 23));
    pf.write(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar"),
             package::wrap(makeJpeg({1920, 1080}, JpegKind::Baseline, 1, Qt::darkGreen, Qt::darkGreen), 17));
}

void makeOnePhotoAlbum(const ProgramFolder& pf, Board& main, Board& window, const WorkPaths& paths) {
    defineMainBoard(main);
    defineAddPhotosBoard(window);
    writeSmallAlbumContent(pf);
    library::load(main, paths);
    const QString photo = pf.path(QStringLiteral("in/0.jpg"));
    writeFile(photo, makeJpeg({1600, 900}, JpegKind::Baseline, 1, Qt::blue, Qt::blue));
    RandomDraws draws(1);
    photos::PhotoImport(main, window, paths, draws, photos::CropSettings{}).run({photo});
}

}  // namespace kvm::test
