// Renders the first, middle and last frame of every shipped template with
// made-up photos, one PNG per template, so the library can be looked over:
//   kalvimo-contact-sheet PROGRAM_FOLDER OUT_FOLDER
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "core/board.h"
#include "core/work_paths.h"
#include "templates/template_player.h"
#include "sample_pictures.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"

// Loads the template table and lays each movie out in a temporary folder tree, like an album's,
// with sample photos. It then plays the movie and draws four of its frames side by side into one
// PNG per template. The ending template is handled last and has no table row.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Exactly two arguments are needed; otherwise the program exits with 2, which keeps it apart
    // from the 1 used for render failures.
    if (app.arguments().size() != 3) {
        std::fprintf(stderr, "usage: kalvimo-contact-sheet PROGRAM_FOLDER OUT_FOLDER\n");
        return 2;
    }
    kvm::WorkPaths paths(app.arguments().at(1));
    const QString out = app.arguments().at(2);
    QDir().mkpath(out);
    kvm::Board main(QStringLiteral("TForm1"));
    const auto report = kvm::library::load(main, paths);
    // Load problems are only printed; every row that did load is still rendered.
    if (!report.problems.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(kvm::library::reportMessage(report)));

    // Everything expanded or painted below lives in this temporary folder, which is removed when
    // main returns.
    QTemporaryDir work;
    const QString pic = work.path() + QStringLiteral("/tp_wjj/pic");
    QDir().mkpath(pic);
    // The starting picture goes in tp_wjj/pic, the ../../pic/ folder that each movie's picture_0
    // asset points to from tp_wjj/tp_wjj/tp_wjj_N.
    kvm::templates::samplePhoto(QSize(1920, 1080), 99).save(pic + QStringLiteral("/picture_0.rar"), "JPG", 90);

    const kvm::Table& table = main.table(kvm::library::kTemplateTable);
    QStringList movies;
    for (int r = 0; r < table.count(); ++r) movies << table.cell(r, kvm::library::kColMoviePath);
    // The ending movie is appended last, so its index equals table.count().
    movies << paths.path(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"));
    const QSize thumb(640, 360);
    int failures = 0;
    for (int r = 0; r < movies.size(); ++r) {
        const bool ending = r == table.count();
        const QString folder = work.path() + QStringLiteral("/tp_wjj/tp_wjj/tp_wjj_%1").arg(r + 1);
        QDir().mkpath(folder);
        const QString movie = folder + QStringLiteral("/w_j_%1.rar").arg(r + 1);
        QString error;
        // A movie that cannot be expanded counts as a failure and is skipped; the loop goes on
        // with the next one.
        if (!kvm::package::expandFile(movies[r], movie, 23, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            ++failures;
            continue;
        }
        if (!ending) {
            const QStringList widths = kvm::slotItems(table.cell(r, kvm::library::kColWidths));
            const QStringList heights = kvm::slotItems(table.cell(r, kvm::library::kColHeights));
            const QStringList orient = kvm::slotItems(table.cell(r, kvm::library::kColOrientations));
            // The number of slots comes from the widths list. A missing height reads as 0 and
            // makes the size empty, e.g. width 800 with no height becomes a whole-frame slot.
            for (int k = 0; k < widths.size(); ++k) {
                QSize s(widths[k].toInt(), heights.value(k).toInt());
                // Whole-frame slots get what the crop makes of a typical photo.
                if (s.isEmpty()) s = orient.value(k) == QLatin1String("shu") ? QSize(1080, 1080) : QSize(1920, 1080);
                // The seed r × 3 + k + 1 differs for each slot, e.g. row 2, slot 0 gets 7; files
                // are numbered from 1, like the slot ids.
                kvm::templates::samplePhoto(s, r * 3 + k + 1)
                    .save(folder + QStringLiteral("/picture_%1.rar").arg(k + 1), "JPG", 90);
            }
        }
        kvm::TemplatePlayer player(thumb);
        if (!player.setMovie(movie) || !kvm::waitForPictures(player, 10000)) {
            std::fprintf(stderr, "template %d: %s\n", r + 1, qPrintable(player.error()));
            ++failures;
            continue;
        }
        player.setVariable(QStringLiteral("xc_alpha"), QStringLiteral("0"));
        // For a 150-frame movie this picks frames 0, 14, 75 and 149.
        const int frames[] = {0, 14, player.totalFrames() / 2, player.totalFrames() - 1};
        // Four 640-wide cells with 10 px gaps and margins make 4 × 640 + 50 = 2610 px. The extra
        // 40 px of height hold the title above the cells, which start at y = 32.
        QImage sheet(thumb.width() * 4 + 50, thumb.height() + 40, QImage::Format_RGB32);
        sheet.fill(QColor(40, 40, 40));
        QPainter p(&sheet);
        p.setPen(Qt::white);
        const QString title = ending ? QStringLiteral("ending") : table.cell(r, kvm::library::kColType) +
                                                                     QStringLiteral("  ") +
                                                                     table.cell(r, kvm::library::kColOrientations);
        p.drawText(10, 24, QStringLiteral("%1  %2 frames").arg(title).arg(player.totalFrames()));
        for (int i = 0; i < 4; ++i) {
            player.setFrameNum(frames[i]);
            // Cell i starts at x = 10 + 650·i.
            const QRect cell(10 + i * (thumb.width() + 10), 32, thumb.width(), thumb.height());
            p.fillRect(cell, Qt::black);
            p.drawImage(cell, player.frame());
        }
        p.end();
        // Names are zero-padded to three digits, e.g. r = 4 gives template_005.png; the ending
        // takes the number after the last row.
        sheet.save(out + QStringLiteral("/template_%1.png").arg(r + 1, 3, 10, QLatin1Char('0')));
    }
    std::printf("%lld sheets written to %s\n", static_cast<long long>(movies.size() - failures), qPrintable(out));
    // The exit code is 1 when any template failed.
    return failures == 0 ? 0 : 1;
}
