/*
 * Feeds altered JPEG headers to the orientation reader, the header reader and the decoder: EXIF
 * IFD offsets at or past the 26-byte TIFF data, and declared sizes beyond the size limits.
 */
#include <gtest/gtest.h>

#include "photos/jpeg_photo.h"
#include "photos/photo_fixtures.h"

namespace kvm::photos {

TEST(JpegPhoto, ExifOffsetsBeyondTheBlockAreIgnored) {
    const QByteArray plain = test::makeJpeg({64, 48});
    // The EXIF block holds 26 bytes of TIFF data; offsets near 4 GiB once
    // wrapped past the bounds check and read far outside the file.
    const std::pair<quint32, int> cases[] = {
        {8, 6}, {0xFFFFFFFEu, 1}, {0xFFFFFFFFu, 1}, {0xFFFFFFF8u, 1}, {0x7FFFFFFFu, 1}, {25, 1}, {26, 1},
    };
    // Offset 8 yields orientation 6, which swaps the upright size to 48 x 64. Every other offset
    // falls back to 1, and the photo still reads and decodes.
    for (const auto& [offset, orientation] : cases) {
        SCOPED_TRACE(offset);
        const QByteArray jpeg = test::withExifIfdOffset(plain, offset);
        EXPECT_EQ(exifOrientation(jpeg), orientation);
        PhotoHeader header;
        QString error;
        ASSERT_TRUE(readJpegHeader(jpeg, &header, &error)) << error.toStdString();
        EXPECT_EQ(header.upright, orientation == 6 ? QSize(48, 64) : QSize(64, 48));
        EXPECT_EQ(decodeJpeg(jpeg, header, header.upright, &error).size(), header.upright);
    }
}

TEST(JpegPhoto, HeadersDeclaringHugePhotosAreRefusedBeforeDecoding) {
    const QByteArray small = test::makeJpeg({32, 32});
    struct Case {
        int width, height;
        bool accepted;
    };
    // The cases put the limits at 30000 per side and 10000 x 10000 in area: 30000 x 3000 passes
    // and 10001 x 10000 fails. A refusal names the declared width.
    const Case cases[] = {
        {30000, 3000, true},  {3000, 30000, true},   {10000, 10000, true}, {30001, 16, false},
        {16, 30001, false},   {10001, 10000, false}, {60000, 60000, false}, {65500, 65500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PhotoHeader header;
        QString error;
        EXPECT_EQ(readJpegHeader(test::withDeclaredSize(small, c.width, c.height), &header, &error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(header.stored, QSize(c.width, c.height));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("相片太大"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::number(c.width))) << error.toStdString();
        }
    }
}

}  // namespace kvm::photos
