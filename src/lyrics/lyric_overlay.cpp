/*
 * Drives the LRC lines shown over an album, frame by frame and song after song. readSongs pairs
 * each music row with its lyric row by binding token and reads each lyric file once into a table
 * and a timeline. startSong fills the production board's timed lyric table for the current song.
 * Each step advances the song's frame count, lays out the lines for that moment in the lyric row's
 * look, and moves on to the next song once the frame count is reached. paint copies a cached image
 * of the labels, and publish writes the song and frame numbers to the production board.
 */
#include "lyrics/lyric_overlay.h"

#include <QPainter>
#include <algorithm>
#include <map>

#include "core/board.h"
#include "album/clock_text.h"
#include "drawing/frame_size.h"

namespace kvm {

namespace {

// Music table: path, 需要帧数 and binding token; lyric table: path and token.
constexpr int kMusicFrames = 5;
constexpr int kMusicToken = 6;
constexpr int kLyricPath = 3;
constexpr int kLyricToken = 4;

const QString kNone = QStringLiteral("wu");
const QString kLyricTable = QStringLiteral("ListView_daoru_LRC");

// Lyric state on the production window's board.
const QString kSwitch = QStringLiteral("Edit_lrc_kaiguan");
const QString kSong = QStringLiteral("Edit_shijian_lrc_num");
const QString kSongFrames = QStringLiteral("Edit_shijian_lrc");
const QString kSongClock = QStringLiteral("Edit_shijian_lrc_0");

// A frame cell that is not a decimal counts as 0 frames, so that song ends on its first step.
int framesOf(const Table& music, int row) {
    long long frames = 0;
    return parseDecimal(music.cell(row, kMusicFrames), &frames) ? int(frames) : 0;
}

}  // namespace

int lyricRowOfSong(const Table& music, const Table& lyrics, int song) {
    if (song < 0 || song >= music.count()) return -1;
    const QString token = music.cell(song, kMusicToken);
    // An empty token or kNone means no lyric, so these songs never match lyric rows with an empty
    // token.
    if (token.isEmpty() || token == kNone) return -1;
    // The search runs from the end, so when tokens are duplicated the last lyric row wins.
    for (int r = lyrics.count() - 1; r >= 0; --r)
        if (lyrics.cell(r, kLyricToken) == token) return r;
    return -1;
}

std::vector<LyricOverlay::Song> LyricOverlay::readSongs(const Table& music, const Table& lyrics,
                                                        QStringList* problems) {
    std::vector<Song> songs;
    // Tables are cached by lyric row, so songs sharing a lyric reuse the first read. A failed read
    // is cached as its empty table, so its message is added only once.
    std::map<int, audio::LrcTable> read;
    for (int s = 0; s < music.count(); ++s) {
        Song song;
        song.frames = framesOf(music, s);
        song.lyricRow = lyricRowOfSong(music, lyrics, s);
        if (song.lyricRow >= 0) {
            auto known = read.find(song.lyricRow);
            if (known == read.end()) {
                audio::LrcTable table;
                QString error;
                if (!audio::readLrcFile(lyrics.cell(song.lyricRow, kLyricPath), &table, &error) && problems)
                    *problems << error;
                known = read.emplace(song.lyricRow, std::move(table)).first;
            }
            song.lines = known->second;
            // Each song builds its own timeline, even when the table is shared.
            song.timeline = audio::lrcTimeline(song.lines);
        }
        songs.push_back(std::move(song));
    }
    return songs;
}

LyricOverlay::LyricOverlay(Board& main, Board& production, std::vector<Song> songs)
    : main_(main), production_(production), songs_(std::move(songs)) {
    // With no songs, the switch reads stopped and step returns at once.
    running_ = !songs_.empty();
    production_.setText(kSwitch, running_ ? QStringLiteral("kaishi") : QStringLiteral("tingzhi"));
    if (running_) startSong();
}

void LyricOverlay::startSong() {
    // Clearing placed_ makes showAt lay the labels out again, even when the new song opens with
    // the same lines.
    songFrames_ = 0;
    labels_.clear();
    labelLines_.clear();
    placed_ = false;
    // Past the last song the overlay stops, and the switch text differs from the one for an empty
    // start.
    if (song_ < int(songs_.size())) {
        audio::fillTimedLyricTable(production_, songs_[size_t(song_)].lines);
        // A line stamped 00:00.00 shows on the song's first frame.
        showAt(0);
    } else {
        running_ = false;
        production_.setText(kSwitch, QStringLiteral("tingzhi2"));
    }
    publish();
}

const audio::LyricLabel& LyricOverlay::label() const {
    static const audio::LyricLabel none;
    // When nothing shows, a static default label is returned.
    return labels_.empty() ? none : labels_.front();
}

std::vector<QRect> LyricOverlay::shownAreas() const {
    std::vector<QRect> areas;
    // Labels with empty text, a break in the singing, are left out.
    for (const audio::LyricLabel& label : labels_)
        if (!label.text.isEmpty()) areas.push_back(label.rect);
    return areas;
}

void LyricOverlay::showAt(long long ms) {
    // song_ must index songs_. Only startSong, with that checked, and step, while running, call
    // this.
    const Song& song = songs_[size_t(song_)];
    const QStringList lines = audio::lrcLinesAt(song.timeline, ms);
    const Table& lyrics = main_.table(kLyricTable);
    // A lyric row outside the table draws in the new-lyric look.
    const audio::LyricLook look = song.lyricRow >= 0 && song.lyricRow < lyrics.count()
                                      ? audio::lyricLookFromRow(lyrics.row(song.lyricRow))
                                      : audio::LyricLook();
    // Measuring the labels is the costly part; lines stay the same for a
    // second or more.
    if (lines == labelLines_ && look == labelLook_ && placed_) return;
    labelLook_ = look;
    labelLines_ = lines;
    placed_ = true;
    labels_ = audio::applyLyricLook(look, lines, QSize(kFrameWidth, kFrameHeight));
    // Without a band to avoid, or with nothing to show, the look's placement stands.
    if (keepClear_.isEmpty() || labels_.empty()) return;
    const QRect block = audio::lyricLabelsRect(labels_);
    // The first line's height is the gap kept between the block and the band.
    const int gap = labels_.front().rect.height();
    // The block stays put when it ends more than a gap above the band or starts more than a gap
    // below it.
    if (block.bottom() + gap < keepClear_.top() || block.top() - gap > keepClear_.bottom()) return;
    // Above the band rather than below: the karaoke lines sit near the
    // bottom edge, and a line read just before them stays close by.
    const int top = std::max(audio::lyricTop(audio::VerticalPlace::Top, block.height(), kFrameHeight),
                             keepClear_.top() - gap - block.height());
    // The top is never above 10 pixels from the frame's top, so a block too tall to fit above the
    // band can still overlap it. Every label moves by the same amount, so the stack keeps its
    // shape.
    for (audio::LyricLabel& label : labels_) label.rect.translate(0, top - block.top());
}

void LyricOverlay::keepClearOf(const QRect& band) {
    keepClear_ = band;
    placed_ = false;  // placed anew with the next lines shown
}

void LyricOverlay::step(int) {
    if (!running_) return;
    // Time counts from the song's own frames, not from the album frame passed in.
    ++songFrames_;
    const Song& song = songs_[size_t(song_)];
    showAt(audio::frameMilliseconds(songFrames_));
    production_.setText(kSongClock, audio::clockText(songFrames_));
    // The song changes after its last frame has been shown. startSong publishes, so this path
    // returns without publishing again.
    if (songFrames_ >= song.frames) {
        ++song_;
        startSong();
        return;
    }
    publish();
}

void LyricOverlay::publish() {
    production_.setNumber(kSong, song_);
    production_.setNumber(kSongFrames, songFrames_);
}

void LyricOverlay::paint(QPainter& painter) {
    if (labels_.empty()) return;
    // A label draws nothing outside its rectangle.
    const QRect area = audio::lyricLabelsRect(labels_) & QRect(0, 0, kFrameWidth, kFrameHeight);
    // Redrawn only when the lines, the visible area, or the first label's font or colour change.
    if (labelLines_ != inkedLines_ || area != inkArea_ || labels_.front().font != inkedFont_ ||
        labels_.front().colour != inkedColour_) {
        inkedLines_ = labelLines_;
        inkedFont_ = labels_.front().font;
        inkedColour_ = labels_.front().colour;
        inkArea_ = area;
        // An area wholly outside the frame leaves a null image, and nothing is drawn.
        ink_ = QImage();
        if (!inkArea_.isEmpty()) {
            ink_ = QImage(inkArea_.size(), QImage::Format_ARGB32_Premultiplied);
            ink_.fill(Qt::transparent);
            QPainter p(&ink_);
            // Shifted so that labels paint at their frame coordinates inside the image.
            p.translate(-inkArea_.topLeft());
            for (const audio::LyricLabel& label : labels_) audio::paintLyricLabel(p, label);
        }
    }
    if (!ink_.isNull()) painter.drawImage(inkArea_.topLeft(), ink_);
}

}  // namespace kvm
