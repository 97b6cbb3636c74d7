// Template movies: the Lottie JSON we check and edit ourselves before the
// renderer sees it. What we write must read back as the same document.
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "templates/lottie_movie.h"

using namespace kvm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    LottieMovie movie;
    QString error;
    if (!movie.loadJson(json, QStringLiteral("/fuzz/wjj_01/movie.json"), &error)) {
        if (error.isEmpty()) abort();
        return 0;
    }
    (void)movie.variable(movie::kMarkerVariable);
    movie.setAlphaLayerOpacity(50);
    if (!movie.images().empty()) movie.replaceImageFile(movie.images().front().id, QStringLiteral("fit_1.png"));
    const QByteArray written = movie.toJson();
    LottieMovie again;
    if (!again.loadJson(written, movie.path(), &error)) abort();
    if (QJsonDocument::fromJson(written).object() != QJsonDocument::fromJson(again.toJson()).object()) abort();
    return 0;
}
