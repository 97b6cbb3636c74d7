// Template descriptions: the expanded INI text of a description package,
// held to the library's bounds, read into the template table the way the
// library reads it, then sorted into the orientation tables with their slot
// counts. A description that passes the bounds must give every photo a crop
// of bounded size, whatever its shape.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/board.h"
#include "core/ini_file.h"
#include "core/text_decoding.h"
#include "photos/crop_geometry.h"
#include "photos/jpeg_photo.h"
#include "templates/description_check.h"
#include "templates/slot_list.h"
#include "templates/template_description.h"
#include "templates/template_library.h"

using namespace kvm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const IniFile desc = IniFile::parse(decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    if (desc.value(library::kMarkerSection, library::kMarkerKey) != library::kMarkerWord) return 0;
    const TemplateDescription d = TemplateDescription::fromIni(desc);
    if (!descriptionProblem(d).isEmpty()) return 0;  // left out at start
    const int frames = d.frameCount.trimmed().toInt();
    const int slotCount = d.slotCount.trimmed().toInt();
    if (frames < 1 || frames > kMaxTemplateFrames || slotCount < 1 || slotCount > kMaxTemplateSlots) abort();
    const QStringList widths = slotItems(d.widths), heights = slotItems(d.heights);
    // The slot canvases a photo is cropped to stay within four frames each way.
    for (int k = 0; k < slotCount; ++k) {
        const QSize slot(widths.value(k).trimmed().toInt(), heights.value(k).trimmed().toInt());
        for (const QSize photo : {QSize(4000, 3000), QSize(3000, 4000), QSize(photos::kMaxPhotoAspect * 100 - 1, 100)}) {
            const photos::CropPlan plan = photos::cropPlan(photo, slot.width() && slot.height() ? slot : QSize(0, 0), {});
            if (plan.canvas.isEmpty() || plan.drawn.isEmpty() || plan.canvas.width() > kMaxSlotWidth ||
                plan.canvas.height() > kMaxSlotHeight)
                abort();
        }
    }
    Board board(QStringLiteral("fuzz"));
    Table& table = board.table(library::kTemplateTable);
    table.addRow({d.type, d.category, d.slotCount, d.widths, d.heights, d.orientations, d.pictureNames,
                  QStringLiteral("movie.rar"), QString(), QStringLiteral("0"), d.frameCount});
    library::classify(board);
    library::countSlots(board);
    return 0;
}
