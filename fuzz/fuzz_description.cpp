// Template descriptions: the expanded INI text of a description package,
// read into the template table the way the library reads it, then sorted
// into the orientation tables with their slot counts.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/board.h"
#include "core/ini_file.h"
#include "core/text_decoding.h"
#include "templates/template_library.h"

using namespace kvm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const IniFile desc = IniFile::parse(decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    if (desc.value(library::kMarkerSection, library::kMarkerKey) != library::kMarkerWord) return 0;
    Board board(QStringLiteral("fuzz"));
    Table& table = board.table(library::kTemplateTable);
    const QString s = QStringLiteral("1");
    table.addRow({desc.value(s, QStringLiteral("mblx")), desc.value(s, QStringLiteral("mbfl")),
                  desc.value(s, QStringLiteral("xpsl")), desc.value(s, QStringLiteral("xpkd")),
                  desc.value(s, QStringLiteral("xpgd")), desc.value(s, QStringLiteral("szhz")),
                  desc.value(s, QStringLiteral("xpjpgmc")), QStringLiteral("movie.rar"), QString(),
                  QStringLiteral("0"), desc.value(s, QStringLiteral("mbdx"))});
    library::classify(board);
    library::countSlots(board);
    return 0;
}
