// A caption row as the album's effect table holds it (tab-separated cells:
// text, start, end, state, motion, x, y, name, colour name, font, size, bold,
// italic, underline, colour number) through production's caption overlays,
// stepped and painted for ten album seconds at a sixth of the frame size.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>

#include "core/board.h"
#include "core/text_decoding.h"
#include "effects/text_effect_rows.h"
#include "production/effect_overlays.h"

using namespace kvm;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);  // fonts need it; no window is shown
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    Board main(QStringLiteral("fuzz"));
    Board production(QStringLiteral("TfrmMain"));
    Table& effects = main.table(effects::kEffectTable);
    for (const QString& line : text.split(QLatin1Char('\n')).mid(0, 8)) {
        QStringList cells = line.split(QLatin1Char('\t'));
        while (cells.size() < effects::column::kCount) cells << QString();
        effects.addRow(cells.mid(0, effects::column::kCount));
    }
    std::vector<std::unique_ptr<FrameOverlay>> overlays = makeTextEffectOverlays(main, production, nullptr);
    QImage frame(320, 180, QImage::Format_RGB32);
    for (int f = 1; f <= 250; ++f) {
        for (auto& o : overlays) o->step(f);
        if (f % 10 != 0) continue;
        frame.fill(Qt::darkBlue);
        QPainter p(&frame);
        p.scale(1.0 / 6, 1.0 / 6);
        for (auto& o : overlays)
            if (o->visible) o->paint(p);
    }
    return 0;
}
