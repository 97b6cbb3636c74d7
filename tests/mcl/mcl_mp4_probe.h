/*
 * Walks an MP4's top-level box headers by hand to list their types in file order. It then opens
 * the same path with libavformat and copies the video and audio stream parameters into one
 * Mp4Facts. The box walk runs first and does not depend on libavformat, so boxes can be filled
 * while opened stays false.
 */
#pragma once

// What an MP4 file says about itself: the stream descriptions and the order
// of its top-level boxes, read without decoding.

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kvm::test {

struct Mp4Facts {
    // Set only once libavformat has opened the file and found its stream info.
    bool opened = false;
    std::vector<std::string> boxes;  // top-level box types in file order
    // The video and audio fields keep these defaults when the file has no stream of that kind.
    int videoProfile = -1;           // FF_PROFILE_H264_*
    int videoLevel = -1;             // level_idc, e.g. 40
    int pixelFormat = -1;
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    int audioProfile = -1;  // FF_PROFILE_AAC_*
    int audioChannels = 0;
    int64_t audioBitRate = 0;

    // Linear search for the first box of this type, or -1 if there is none. For boxes {ftyp, moov,
    // mdat}, "moov" gives 1.
    int boxIndex(const std::string& type) const {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] == type) return int(i);
        return -1;
    }
};

inline Mp4Facts probeMp4(const std::string& path) {
    Mp4Facts facts;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return facts;
    const qint64 length = file.size();
    // Each pass needs a whole 8-byte header left: a 4-byte size, then a 4-byte type.
    for (qint64 at = 0; at + 8 <= length;) {
        file.seek(at);
        // 16 bytes also cover the 64-bit size form; near the end of the file fewer may come back.
        const QByteArray head = file.read(16);
        if (head.size() < 8) break;
        auto be32 = [&](int i) {
            return (uint64_t(uint8_t(head[i])) << 24) | (uint64_t(uint8_t(head[i + 1])) << 16) |
                   (uint64_t(uint8_t(head[i + 2])) << 8) | uint64_t(uint8_t(head[i + 3]));
        };
        uint64_t size = be32(0);
        // Size 1 means the real size is the 64-bit value after the type. If fewer than 16 bytes
        // were read it stays 1, and the check below ends the walk.
        if (size == 1 && head.size() >= 16) size = (be32(8) << 32) | be32(12);
        // Size 0 means the box runs to the end of the file.
        if (size == 0) size = uint64_t(length - at);
        // A size below the header's own 8 bytes could not move the walk forward.
        if (size < 8) break;
        facts.boxes.push_back(head.mid(4, 4).toStdString());
        // The next header starts size bytes on: a 32-byte box at 0 puts the next one at 32.
        at += qint64(size);
    }

    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return facts;
    // Closes the input on every return after a successful open.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> guard(in, [](AVFormatContext* f) {
        avformat_close_input(&f);
    });
    if (avformat_find_stream_info(in, nullptr) < 0) return facts;
    facts.opened = true;
    // A later stream of the same kind overwrites what an earlier one wrote.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters* par = in->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            facts.videoProfile = par->profile;
            facts.videoLevel = par->level;
            facts.pixelFormat = par->format;
            facts.colorSpace = par->color_space;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.audioProfile = par->profile;
            facts.audioChannels = par->ch_layout.nb_channels;
            facts.audioBitRate = par->bit_rate;
        }
    }
    return facts;
}

}  // namespace kvm::test
