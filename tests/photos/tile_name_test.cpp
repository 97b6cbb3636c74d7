#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

#include "media/media_tiles.h"
#include "core/board.h"
#include "core/work_paths.h"
#include "photos/tile_name.h"
#include "test_support.h"

namespace kvm {

namespace {

int luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// The lowest row of `image` holding name ink (near-white pixels), or -1.
int lowestInkRow(const QImage& image, int from) {
    for (int y = image.height() - 1; y >= from; --y)
        for (int x = 0; x < image.width(); ++x)
            if (luminance(image.pixel(x, y)) > 200) return y;
    return -1;
}

}  // namespace

TEST(TileNameTest, TheBandAndTheWholeLineStayInsideTheTile) {
    const struct {
        QSize tile;
        int textWidth, ascent, descent;
    } cases[] = {
        {{150, 150}, 40, 11, 3}, {{180, 180}, 40, 11, 3}, {{150, 150}, 400, 12, 4}, {{180, 180}, 0, 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile.width() << " " << c.textWidth << " " << c.descent);
        const TileNamePlace p = tileNamePlace(c.tile, c.textWidth, c.ascent, c.descent);
        EXPECT_TRUE(QRect(QPoint(0, 0), c.tile).contains(p.band));
        EXPECT_LT(p.band.y() + p.band.height(), c.tile.height()) << "a margin below the band";
        // The line from its ascent to its descent lies on the band.
        EXPECT_GE(p.baseline.y() - c.ascent, p.band.y());
        EXPECT_LE(p.baseline.y() + c.descent, p.band.y() + p.band.height());
        EXPECT_GE(p.baseline.x(), p.band.x());
        EXPECT_LE(p.baseline.x() + p.textWidth, p.band.x() + p.band.width());
        EXPECT_LE(p.textWidth, c.textWidth);
    }
}

// On a white tile (the frame around a portrait photo) the white name still
// reads, its letters below the line included, and nothing of it lies
// beyond the tile's foot.
TEST(TileNameTest, AWhiteTileShowsTheWholeNameOnADarkBand) {
    for (int size : {150, 180}) {
        SCOPED_TRACE(size);
        QImage canvas(size, size + 20, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            drawTileName(p, QSize(size, size), QStringLiteral("gjpqy甜蜜蜜.jpg"));
        }
        for (int y = size; y < canvas.height(); ++y)
            for (int x = 0; x < size; ++x) ASSERT_EQ(canvas.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;

        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(12);
        const QFontMetrics fm(font);
        const TileNamePlace place =
            tileNamePlace({size, size}, fm.horizontalAdvance(QStringLiteral("gjpqy甜蜜蜜.jpg")), fm.ascent(), fm.descent());
        int dark = 0, ink = 0, inkBelowLine = 0;
        for (int y = place.band.top() + 1; y < place.band.bottom(); ++y) {
            for (int x = place.band.left() + 3; x < place.band.right() - 3; ++x) {
                const int l = luminance(canvas.pixel(x, y));
                if (l < 100) ++dark;
                if (l > 200) {
                    ++ink;
                    if (y > place.baseline.y()) ++inkBelowLine;
                }
            }
        }
        const int area = (place.band.height() - 2) * (place.band.width() - 6);
        EXPECT_GT(dark, area / 2) << "the band is dark";
        EXPECT_GT(ink, 20) << "the name is drawn in a light colour";
        EXPECT_GT(inkBelowLine, 0) << "g, j, p, q and y reach below the line";
    }
}

// A song's tile (drawn here on the plain background used when the stock
// pictures are missing) keeps a row without ink below its name.
TEST(TileNameTest, MusicTileNamesAreNotCutAtTheFoot) {
    test::ProgramFolder pf;
    Board main(QStringLiteral("TForm1"));
    WorkPaths paths{pf.path(), &main};
    {
        audio::MediaTileMaker maker(paths, audio::TileKind::Music);
        ASSERT_TRUE(maker.compose(1, QStringLiteral("gjpqy.mp3")));
    }
    QImageReader reader(paths.path(audio::tileBaseName(audio::TileKind::Music, 1)) + QStringLiteral(".png"));
    const QImage tile = reader.read();
    ASSERT_FALSE(tile.isNull()) << reader.errorString().toStdString();
    const int lowest = lowestInkRow(tile, tile.height() - 30);
    ASSERT_GE(lowest, 0) << "the name is on the tile";
    EXPECT_LT(lowest, tile.height() - 2);
}

}  // namespace kvm
