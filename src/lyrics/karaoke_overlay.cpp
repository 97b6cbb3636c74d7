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
const QString kTrailingBlanks = QStringLiteral("     ");
constexpr int kLabelPadding = 10;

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

KaraokeOverlay::DisplayLine& KaraokeOverlay::lineOf(int line) {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    return lines_[song.file.lines[size_t(line)].displayLine == QLatin1Char('B') ? 1 : 0];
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
    current_ = 0;
    entry_ = 0;
    entryFrames_ = 0;
    scrollKey_.clear();
    colouring_ = false;
    xEnds_.clear();
    entryLengths_.clear();
    pixelsPerFrame_.clear();
    appeared_.assign(songs_[size_t(song_ - 1)].file.lines.size(), false);
    started_ = appeared_;
    clock_ = QStringLiteral("00:00");
    emptyLabels();
    layout_ = karaokeLayout(frame_.width(), frame_.height(), labelHeight(songs_[size_t(song_ - 1)].style));
    lines_[0].base.rect = QRect(layout_.aLeft, layout_.aTop, 0, 0);
    lines_[0].sung.rect = lines_[0].base.rect;
    lines_[1].base.rect = QRect(lines_[1].base.rect.left(), layout_.bTop, 0, 0);
    lines_[1].sung.rect = lines_[1].base.rect;
    audio::fillKscLineTable(production_, songs_[size_t(song_ - 1)].file);
}

void KaraokeOverlay::appear(const QString& key) {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    // A line appears once. Every line starting within the song's first two
    // seconds appears at "00:00", a key that lasts a second or more (two for
    // later songs); putting a line up again would wipe what is sung of it,
    // and only the first of them would ever be shown. So each frame puts up
    // the next of them, in line order.
    for (int i = 0; i < int(song.file.lines.size()); ++i) {
        const audio::KscLine& line = song.file.lines[size_t(i)];
        if (appeared_[size_t(i)] || line.appearKey != key) continue;
        appeared_[size_t(i)] = true;
        DisplayLine& d = lineOf(i);
        const QString text = line.processedText + kTrailingBlanks;
        const QSize size = audio::labelSize(song.style.font, text) + QSize(kLabelPadding, kLabelPadding);
        const int left = line.displayLine == QLatin1Char('B') ? frame_.width() - size.width() - layout_.bRightMargin
                                                              : layout_.aLeft;
        d.base = {text, QRect(QPoint(left, d.base.rect.top()), size), true};
        d.sung = {text, QRect(d.base.rect.topLeft(), QSize(kSungStartWidth, size.height())), false};
        return;
    }
}

void KaraokeOverlay::scroll(long long ms) {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    // A line starts on the first frame at or after its written start, not
    // at the start of its second, so the colour keeps pace with the singing.
    // It must be up first; one line starts per frame.
    for (int i = 0; i < int(song.file.lines.size()); ++i) {
        const audio::KscLine& line = song.file.lines[size_t(i)];
        if (started_[size_t(i)] || !appeared_[size_t(i)] || line.startMs > ms) continue;
        started_[size_t(i)] = true;
        lineOf(i).sung.shown = true;
        current_ = i;
        scrollKey_ = line.scrollKey;
        startLine(i);
        return;
    }
}

void KaraokeOverlay::startLine(int line) {
    const KaraokeSong& song = songs_[size_t(song_ - 1)];
    const audio::KscLine& l = song.file.lines[size_t(line)];
    const audio::KscUnitMeasures& m = song.measures[size_t(line)];
    entry_ = 0;
    entryFrames_ = 0;
    xEnds_.clear();
    entryLengths_.clear();
    pixelsPerFrame_.clear();
    // Entries beyond the units have nothing to colour in; they only take
    // time, with the whole line coloured.
    const int lineEnd = m.xEnds.empty() ? 0 : m.xEnds.back();
    for (size_t e = 0; e < l.frames.size(); ++e) {
        const bool unit = e < m.xEnds.size();
        xEnds_.push_back(unit ? m.xEnds[e] : lineEnd);
        entryLengths_.push_back(l.frames[e]);
        pixelsPerFrame_.push_back(unit ? m.pixelsPerFrame[e] : 0);
    }
    colouring_ = !entryLengths_.empty();
    // The other display line is finished when this one starts, even when
    // its own units ran longer than the gap between the lines.
    DisplayLine& other = lines_[&lineOf(line) == &lines_[0] ? 1 : 0];
    if (other.sung.shown) other.sung.rect.setWidth(other.base.rect.width());
}

void KaraokeOverlay::colourIn() {
    QRect& sung = lineOf(current_).sung.rect;
    // An entry of no frames is sung in no time: its unit colours at once and
    // the next entry takes this frame.
    while (entryLengths_[size_t(entry_)] == 0) {
        sung.setWidth(std::max(sung.width(), xEnds_[size_t(entry_)]));
        if (size_t(entry_) + 1 == entryLengths_.size()) {
            colouring_ = false;
            return;
        }
        ++entry_;
        entryFrames_ = 0;
    }
    ++entryFrames_;
    const size_t u = size_t(entry_);
    const bool last = u + 1 == entryLengths_.size();
    // The sung colour stops at the unit's end until the unit is done: a
    // width rounded up per frame must not run into the next unit and then
    // snap back.
    if (sung.width() < xEnds_[u]) sung.setWidth(std::min(sung.width() + pixelsPerFrame_[u], xEnds_[u]));
    if (last) sung.setWidth(sung.width() + pixelsPerFrame_[u]);
    if (entryFrames_ >= entryLengths_[u]) {
        if (last) {
            colouring_ = false;
        } else {
            // Never narrower: a line starts with a sliver that can be wider
            // than a narrow first unit.
            sung.setWidth(std::max(sung.width(), xEnds_[u]));
            ++entry_;
            entryFrames_ = 0;
        }
    }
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
    if (song_ <= karaoke && !songs_[size_t(song_ - 1)].file.lines.empty()) {
        appear(clock_);
        scroll(audio::frameMilliseconds(frames_));
        if (colouring_) colourIn();
        if (clock_ == songs_[size_t(song_ - 1)].file.lines.back().hideKey) emptyLabels();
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
    production_.setNumber(kEntries, int(entryLengths_.size()));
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

const KaraokeOverlay::Ink& KaraokeOverlay::inkOf(int index, int style) {
    const DisplayLine& d = lines_[index];
    Ink& ink = ink_[index];
    if (ink.style == style && ink.text == d.base.text && ink.rect == d.base.rect) return ink;
    const KaraokeStyle& look = songs_[size_t(style)].style;
    ink.text = d.base.text;
    ink.rect = d.base.rect;
    ink.style = style;
    // Each colour gets a rim of its contrast colour (a white rim around the
    // blue of the sung part, a black one around white lines), so both read
    // over dark and light pictures alike.
    const int rim = audio::outlineWidthFor(look.font);
    const int offset = audio::shadowOffsetFor(look.font);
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
        audio::paintLabelText(p, look.font, colour, d.base.rect, d.base.text,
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
