/*
 * Builds the small albums that the production and preview tests start from. It writes one
 * shortened template, the ending and an opening picture into a program folder, defines the main
 * and add-photos boards, loads the template library, and imports generated JPEG photos.
 * makeColouredAlbum keeps this order: content first, then the library load, then the import.
 */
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
    // Takes the first catalogue recipe in shuheng orientation with exactly one slot whose size is
    // empty and shortens it to 100 frames. The recipe is a copy, so the catalogue keeps its
    // length. If none matches, no template is written.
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
    makeColouredAlbum(pf, main, window, paths, {Qt::blue}, 1);
}

void makeColouredAlbum(const ProgramFolder& pf, Board& main, Board& window, const WorkPaths& paths,
                       const std::vector<QColor>& colours, unsigned seed) {
    defineMainBoard(main);
    defineAddPhotosBoard(window);
    writeSmallAlbumContent(pf);
    library::load(main, paths);
    QStringList files;
    for (size_t i = 0; i < colours.size(); ++i) {
        files << pf.path(QStringLiteral("in/%1.jpg").arg(i));
        // One photo of one colour keeps the original blue-on-blue picture.
        const QColor second = colours.size() == 1 ? colours[i] : QColor(Qt::white);
        writeFile(files.last(), makeJpeg({1600, 900}, JpegKind::Baseline, 1, colours[i], second));
    }
    // A fixed seed makes the template draws, and so the album, repeat from run to run.
    RandomDraws draws(seed);
    photos::PhotoImport(main, window, paths, draws, photos::CropSettings{}).run(files);
}

}  // namespace kvm::test
