#pragma once

// Disc streams made through the layer, and what a disc player reads from
// their headers.

#include "mcl/mcl.h"
#include "mcl/mcl_test_media.h"

#include <QByteArray>
#include <QFile>

#include <string>
#include <vector>

namespace kvm::test {

namespace detail {
struct DiscLists {
    std::vector<std::string> video, audio;
};
inline void answerFrom(MclSource s, int index, const std::vector<std::string>& list) {
    if (index >= 0 && size_t(index) < list.size()) MclSourceSetFile(s, list[size_t(index)].c_str());
    else MclSourceFinished(s);
}
}  // namespace detail

// Encodes `entries` as the disc standard's stream of `preset` and `system`
// with `music` cut to the pictures; the layer's error text, empty on success.
inline std::string writeDiscMpeg(const std::string& out, int preset, int system, const std::vector<std::string>& entries,
                                 const std::string& music) {
    detail::DiscLists lists{entries, music.empty() ? std::vector<std::string>{} : std::vector<std::string>{music}};
    MclHandle h = MclCreate();
    MclAssignVideoSource(
        h, [](MclSource s, int i, void* u) { detail::answerFrom(s, i, static_cast<detail::DiscLists*>(u)->video); },
        &lists);
    MclAssignAudioSource(
        h, [](MclSource s, int i, void* u) { detail::answerFrom(s, i, static_cast<detail::DiscLists*>(u)->audio); },
        &lists);
    MclSetFormatPreset(h, preset, system);
    MclVideoSetDiscStandard(h, kMclTrue);
    MclAudioSetTruncateToVideo(h, kMclTrue);
    MclVideoSetFileName(h, out.c_str());
    const bool ok = MclConvert(h) == kMclTrue;
    const std::string error = ok ? std::string() : std::string(MclGetErrorStr());
    MclFree(h);
    return ok ? std::string() : (error.empty() ? std::string("failed") : error);
}

// The pack layer of an MPEG program stream: the distance between the first
// pack headers and the mux rate the first one announces (bit/s).
struct PackLayer {
    int packSize = 0;
    long long muxRate = 0;
};
inline PackLayer readPackLayer(const QString& path) {
    QFile f(path);
    PackLayer p;
    if (!f.open(QIODevice::ReadOnly)) return p;
    const QByteArray head = f.read(64 * 1024);
    const QByteArray code("\x00\x00\x01\xba", 4);
    const int first = head.indexOf(code);
    if (first < 0 || first + 12 > head.size()) return p;
    const int second = head.indexOf(code, first + 4);
    if (second > 0) p.packSize = second - first;
    const auto b = [&](int i) { return static_cast<unsigned char>(head[first + i]); };
    if ((b(4) & 0xc0) == 0x40) {
        // MPEG-2 pack header: 22 bits of 50 bytes/s units after the clock.
        p.muxRate = ((static_cast<long long>(b(10)) << 14) | (b(11) << 6) | (b(12) >> 2)) * 50 * 8;
    } else {
        // MPEG-1: 22 bits between marker bits.
        p.muxRate = (((static_cast<long long>(b(9)) & 0x7f) << 15) | (b(10) << 7) | (b(11) >> 1)) * 50 * 8;
    }
    return p;
}

}  // namespace kvm::test
