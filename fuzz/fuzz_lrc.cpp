// LRC text: the timed lyric table and the lookups the player makes, on the
// row list and on the board's table, which must agree.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "lyrics/lrc_reader.h"
#include "core/board.h"
#include "core/text_decoding.h"

using namespace kvm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const audio::LrcTable rows = audio::parseLrc(text);
    if (rows.empty()) abort();  // the start row is always there
    Board board(QStringLiteral("fuzz"));
    audio::fillTimedLyricTable(board, rows);
    const Table& table = board.table(audio::kTimedLyricTable);
    QStringList keys = {QStringLiteral("00:00"), QStringLiteral("00:01"), QStringLiteral("01:02"), QStringLiteral("ti")};
    for (size_t i = 0; i < rows.size() && i < 8; ++i) keys << rows[i].stamp.left(5);
    for (const QString& key : keys) {
        if (audio::lookupLyric(rows, key) != audio::lookupLyric(table, key)) abort();
    }
    return 0;
}
