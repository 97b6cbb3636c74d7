#include "lyrics/karaoke_overlay.h"

#include <QPainter>
#include <algorithm>

#include "core/board.h"
#include "album/clock_text.h"
#include "lyrics/ksc_tables.h"
#include "drawing/text_label.h"

namespace kvm {

namespace {

// Karaoke state on the production window's board.
const QString kSong = QStringLiteral("Edit_ksc_xuhao_leijia");
const QString kSongFrames = QStringLiteral("Edit_ksc_zhen_leijia");
const QString kClock = QStringLiteral("Edit_ksc_shijian");
const QString kLine = QStringLiteral("Edit_hang");
const QString kEntry = QStringLiteral("Edit_xuhao");
const QString kEntryFrames = QStringLiteral("Edit_leijia");
const QString kEntries = QStringLiteral("Edit_shu");
const QString kScrollKey = QStringLiteral("Edit_ksc_gundong");
const QString kColouring = QStringLiteral("Edit_ksc_gundong_kaiguan");

// Later songs start their karaoke clock this many frames before zero.
constexpr int kLateStart = -24;
// The sung part shows this much of the first unit as soon as a line starts.
constexpr int kSungStartWidth = 11;
// A display line's text is followed by blanks and its label is a little
// larger than the text.
const QString& kTrailingBlanks = kKaraokeTrailingBlanks;
constexpr int kLabelPadding = kKaraokeLabelPadding;

// The first frame of the karaoke clock at or after a moment of the song.
int firstFrameAt(long long ms) {
    constexpr long long kFrameMs = 1000 / audio::kFramesPerSecond;
    return int((std::max(0LL, ms) + kFrameMs - 1) / kFrameMs);
}

// A line goes up in the second before the second it is sung in (lines of
// the first second at once) and the song's lines leave in the second after
// the last line's end.
int appearSecond(const audio::KscLine& line) { return int(std::max(0LL, line.startMs / 1000 - 1)); }
int hideSecond(const audio::KscLine& line) { return int(std::max(0LL, audio::kscTimeMilliseconds(line.end)) / 1000 + 1); }

int labelHeight(const KaraokeStyle& style) {
    return audio::labelSize(style.font, QStringLiteral("0")).height() + kLabelPadding;
}

}  // namespace

KaraokeOverlay::KaraokeOverlay(Board& production, std::vector<KaraokeSong> songs, QSize frame)
    : production_(production), songs_(std::move(songs)), frame_(frame), layout_(karaokeLayout(frame.width(), frame.height())) {
    if (karaokeSongs() > 0) loadSong();
    publish();
}

int KaraokeOverlay::karaokeSongs() const {
    int n = 0;
    while (n < int(songs_.size()) && songs_[size_t(n)].hasKaraoke) ++n;
    return n;
}

void KaraokeOverlay::emptyLabels() {
    for (DisplayLine& d : lines_) {
        for (Label* l : {&d.base, &d.sung}) {
            l->text.clear();
            l->shown = false;
        }
    }
}

void KaraokeOverlay::loadSong() {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    const size_t n = song.file.lines.size();
    current_ = 0;
    entry_ = 0;
    entryFrames_ = 0;
    scrollKey_.clear();
    colouring_ = false;
    hidden_ = false;
    nextLine_ = 0;
    lastSlot_ = -1;
    holder_[0] = holder_[1] = -1;
    startFrame_.assign(n, 0);
    entryEnds_.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        const audio::KscLine& line = song.file.lines[i];
        startFrame_[i] = firstFrameAt(line.startMs);
        int end = 0;
        for (int frames : line.frames) entryEnds_[i].push_back(end += std::max(0, frames));
    }
    clock_ = QStringLiteral("00:00");
    emptyLabels();
    layout_ = karaokeLayout(frame_.width(), frame_.height(), labelHeight(song.style));
    lines_[0].base.rect = QRect(layout_.aLeft, layout_.aTop, 0, 0);
    lines_[0].sung.rect = lines_[0].base.rect;
    lines_[1].base.rect = QRect(lines_[1].base.rect.left(), layout_.bTop, 0, 0);
    lines_[1].sung.rect = lines_[1].base.rect;
    audio::fillKscLineTable(production_, song.file);
}

int KaraokeOverlay::sungFrames(int line) const {
    const std::vector<int>& ends = entryEnds_[size_t(line)];
    const int total = ends.empty() ? 0 : ends.back();
    return std::clamp(frames_ - startFrame_[size_t(line)] + 1, 0, total);
}

bool KaraokeOverlay::sung(int line, int extraFrames) const {
    const std::vector<int>& ends = entryEnds_[size_t(line)];
    const int total = ends.empty() ? 0 : ends.back();
    return frames_ - extraFrames - startFrame_[size_t(line)] + 1 >= total;
}

void KaraokeOverlay::putUp(int line, int slot) {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    const audio::KscLine& l = song.file.lines[size_t(line)];
    holder_[slot] = line;
    lastSlot_ = slot;
    DisplayLine& d = lines_[slot];
    const QString text = l.processedText + kTrailingBlanks;
    d.font = size_t(line) < song.fonts.size() ? song.fonts[size_t(line)] : song.style.font;
    // A line drawn smaller keeps the label height of the others.
    const QSize size(audio::labelSize(d.font, text).width() + kLabelPadding, labelHeight(song.style));
    const int left = slot == 1 ? frame_.width() - size.width() - layout_.bRightMargin : layout_.aLeft;
    d.base = {text, QRect(QPoint(left, slot == 1 ? layout_.bTop : layout_.aTop), size), true};
    d.sung = {text, QRect(d.base.rect.topLeft(), QSize(kSungStartWidth, size.height())), false};
}

void KaraokeOverlay::appear() {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    const int n = int(song.file.lines.size());
    const int second = std::max(0, frames_) / audio::kFramesPerSecond;
    // A display line is free once the line on it was sung to its end in an
    // earlier frame, so that its last unit shows coloured before it goes.
    const auto free = [this](int slot) { return holder_[slot] < 0 || sung(holder_[slot], 1); };
    while (nextLine_ < n) {
        const int i = nextLine_;
        if (second < appearSecond(song.file.lines[size_t(i)])) return;
        int slot = lastSlot_ < 0 ? (song.file.lines[size_t(i)].displayLine == QLatin1Char('B') ? 1 : 0) : 1 - lastSlot_;
        if (!free(slot)) slot = 1 - slot;
        if (!free(slot)) return;
        ++nextLine_;
        // A line that waited until it was sung through is passed over when
        // the next one is due as well: showing it now only delays the rest.
        if (sung(i, 1) && i + 1 < n && second >= appearSecond(song.file.lines[size_t(i) + 1])) continue;
        putUp(i, slot);
    }
}

void KaraokeOverlay::colour() {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    int latest = -1;
    for (int slot = 0; slot < 2; ++slot) {
        const int line = holder_[slot];
        if (line < 0 || frames_ < startFrame_[size_t(line)]) continue;
        latest = std::max(latest, line);
        DisplayLine& d = lines_[slot];
        d.sung.shown = true;
        const std::vector<int>& ends = entryEnds_[size_t(line)];
        const int k = sungFrames(line);
        if (sung(line)) {
            d.sung.rect.setWidth(d.base.rect.width());
            continue;
        }
        // Entries beyond the units have nothing to colour in; they only
        // take time, with the whole line coloured.
        const audio::KscUnitMeasures& m = song.measures[size_t(line)];
        const int lineEnd = m.xEnds.empty() ? 0 : m.xEnds.back();
        int width = 0;
        for (size_t e = 0; e < ends.size(); ++e) {
            const int xEnd = e < m.xEnds.size() ? m.xEnds[e] : lineEnd;
            if (k >= ends[e]) {
                width = std::max(width, xEnd);
                continue;
            }
            // Within the entry: the unit's part its frames so far are of its
            // frames, never past the unit's end before the unit is done.
            const int begin = e == 0 ? 0 : ends[e - 1];
            const int frames = ends[e] - begin;
            width = std::max(width, width + (xEnd - width) * (k - begin) / frames);
            break;
        }
        // A line starts with a sliver, which can be wider than a narrow
        // first unit.
        d.sung.rect.setWidth(std::max(kSungStartWidth, width));
    }
    if (latest < 0) {
        colouring_ = false;
        return;
    }
    current_ = latest;
    scrollKey_ = song.file.lines[size_t(latest)].scrollKey;
    colouring_ = !sung(latest);
    const std::vector<int>& ends = entryEnds_[size_t(latest)];
    const int k = sungFrames(latest);
    entry_ = 0;
    while (size_t(entry_) + 1 < ends.size() && k >= ends[size_t(entry_)]) ++entry_;
    entryFrames_ = k - (entry_ == 0 ? 0 : ends[size_t(entry_) - 1]);
}

void KaraokeOverlay::step(int) {
    const int karaoke = karaokeSongs();
    if (song_ <= karaoke) {
        ++frames_;
        clock_ = audio::clockText(frames_);
    }
    if (song_ <= int(songs_.size()) && frames_ >= songs_[size_t(song_ - 1)].frames) {
        ++song_;
        if (song_ <= karaoke) {
            frames_ = kLateStart;
            loadSong();
        }
    }
    if (song_ <= karaoke && !songs_[size_t(song_ - 1)].file.lines.empty() && !hidden_) {
        appear();
        colour();
        const int second = std::max(0, frames_) / audio::kFramesPerSecond;
        if (second >= hideSecond(songs_[size_t(song_ - 1)].file.lines.back())) {
            emptyLabels();
            hidden_ = true;
            colouring_ = false;
        }
    }
    publish();
}

void KaraokeOverlay::publish() {
    production_.setNumber(kSong, song_);
    production_.setNumber(kSongFrames, frames_);
    production_.setText(kClock, clock_);
    production_.setNumber(kLine, current_);
    production_.setNumber(kEntry, entry_);
    production_.setNumber(kEntryFrames, entryFrames_);
    production_.setNumber(kEntries, size_t(current_) < entryEnds_.size() ? int(entryEnds_[size_t(current_)].size()) : 0);
    production_.setText(kScrollKey, scrollKey_);
    production_.setText(kColouring, colouring_ ? QStringLiteral("ksc_gundong_kai") : QString());
}

QRect KaraokeOverlay::area() const {
    QRect area;
    for (int k = 0; k < karaokeSongs(); ++k) {
        const KaraokeStyle& style = songs_[size_t(k)].style;
        const int height = labelHeight(style);
        const KaraokeLayout l = karaokeLayout(frame_.width(), frame_.height(), height);
        // The rim reaches above the labels; the labels' padding holds the
        // shadow below.
        const int rim = audio::outlineWidthFor(style.font);
        area |= QRect(QPoint(0, std::max(0, l.aTop - rim)), QPoint(frame_.width() - 1, l.bTop + height - 1));
    }
    return area;
}

std::vector<QRect> KaraokeOverlay::shownAreas() const {
    std::vector<QRect> areas;
    const int shown = std::min(song_, karaokeSongs());
    if (shown < 1) return areas;
    const QFont& font = songs_[size_t(shown - 1)].style.font;
    const int rim = audio::outlineWidthFor(font);
    const int offset = audio::shadowOffsetFor(font);
    for (const DisplayLine& d : lines_)
        if (d.base.shown && !d.base.text.isEmpty()) areas.push_back(d.base.rect.adjusted(-rim, -rim, rim + offset, rim + offset));
    return areas;
}

const KaraokeOverlay::Ink& KaraokeOverlay::inkOf(int index, int style) {
    const DisplayLine& d = lines_[index];
    Ink& ink = ink_[index];
    if (ink.style == style && ink.text == d.base.text && ink.rect == d.base.rect && ink.font == d.font) return ink;
    const KaraokeStyle& look = songs_[size_t(style)].style;
    ink.text = d.base.text;
    ink.rect = d.base.rect;
    ink.style = style;
    ink.font = d.font;
    // Each colour gets a rim of its contrast colour (a white rim around the
    // blue of the sung part, a black one around white lines), so both read
    // over dark and light pictures alike.
    const int rim = audio::outlineWidthFor(d.font);
    const int offset = audio::shadowOffsetFor(d.font);
    // What a label draws stays within its rectangle widened by the rim and
    // the shadow; the line's trailing blanks keep the last glyph's rim and
    // shadow clear of its right edge. Only the part inside the frame is
    // kept, so a line far wider than the frame costs no more than the frame.
    ink.area = d.base.rect.adjusted(-rim, -rim, rim + offset, rim + offset) & QRect(QPoint(0, 0), frame_);
    const auto draw = [&](const QColor& colour) {
        if (ink.area.isEmpty()) return QImage();
        QImage picture(ink.area.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.translate(-ink.area.topLeft());
        audio::paintLabelText(p, d.font, colour, d.base.rect, d.base.text,
                              audio::TextOutline{audio::outlineColourFor(colour), rim});
        return picture;
    };
    ink.unsung = draw(look.colour);
    ink.sung = draw(look.sungColour);
    return ink;
}

void KaraokeOverlay::paint(QPainter& painter) {
    // After the last karaoke song the lines keep the look of that song.
    const int shown = std::min(song_, karaokeSongs());
    if (shown < 1) return;
    const auto drawPart = [&painter](const Ink& ink, const QImage& picture, QRect part) {
        part &= ink.area;
        if (!part.isEmpty()) painter.drawImage(part.topLeft(), picture, part.translated(-ink.area.topLeft()));
    };
    for (int i = 0; i < 2; ++i) {
        const DisplayLine& d = lines_[i];
        if ((!d.base.shown && !d.sung.shown) || d.base.text.isEmpty()) continue;
        const Ink& ink = inkOf(i, shown - 1);
        if (d.base.shown) {
            // The part already sung is drawn only in the sung colour, so no
            // rim of the line's own colour shows around its glyphs. The
            // label clips its text at its right edge.
            QRect part(ink.area.topLeft(), QPoint(d.base.rect.right(), ink.area.bottom()));
            if (d.sung.shown) part.setLeft(std::max(part.left(), d.sung.rect.right() + 1));
            drawPart(ink, ink.unsung, part);
        }
        if (d.sung.shown)
            drawPart(ink, ink.sung, QRect(ink.area.topLeft(), QPoint(d.sung.rect.right(), ink.area.bottom())));
    }
}

}  // namespace kvm
