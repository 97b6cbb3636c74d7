#include <QFontMetrics>
#include <algorithm>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <optional>

#include "album/clock_text.h"
#include "album/named_colours.h"
#include "drawing/clear_place.h"
#include "drawing/text_fit.h"
#include "drawing/text_label.h"
#include "core/board.h"
#include "effects/text_effect_rows.h"
#include "effects/text_motion.h"
#include "production/effect_overlays.h"
#include "production/frame_renderer.h"

namespace kvm {

namespace {

namespace col = effects::column;

const QString kStepField = QStringLiteral("Edit_wenzizhuangshi_num");
constexpr int kDefaultStep = 3;
// Captions up to this many pixels wide are drawn once into a picture that
// is copied each frame; wider ones (a pasted page of text) would need
// gigabytes for it and are drawn from their laid-out glyphs instead.
constexpr long long kLargestInk = 4096LL * 512;
// A caption that has to fit across the frame keeps this far from its edges
// and takes at most this many lines.
constexpr int kCaptionEdge = 10;
constexpr int kMostLines = 3;
// Room kept between a caption and the lyric lines it gives way to.
constexpr int kLyricGap = 8;

int numberIn(const QString& text, int fallback) {
    long long value = 0;
    return parseDecimal(text, &value) && value >= INT_MIN && value <= INT_MAX ? int(value) : fallback;
}

// One text effect (`Label_` + row) over the 1920 x 1080 frame. The caption is
// laid out once; each frame only moves it.
class TextEffectOverlay : public FrameOverlay {
public:
    TextEffectOverlay(Board& main, int row, int step, LyricAreas lyrics)
        : main_(main), row_(row), lyrics_(std::move(lyrics)) {
        visible = false;  // shown once its start time comes
        const Table& effects = main_.table(effects::kEffectTable);
        const QString text = effects.cell(row, col::kText);
        // Sizes and places are chosen on the 513 x 289 preview panel; the
        // frame shows the same picture larger.
        // The editor offers 10 to 40 points; a row that says more (an album
        // file edited by hand) is held to them rather than overflowing into a
        // font of any size.
        const int points = std::clamp(numberIn(effects.cell(row, col::kSize), effects::kSmallestSize),
                                      effects::kSmallestSize, effects::kLargestSize) *
                           FrameRenderer::kWidth / effects::kPreviewWidth;
        font_ = audio::labelFont(effects.cell(row, col::kFont), points,
                                 effects.cell(row, col::kBold) == QLatin1String("cuti"),
                                 effects.cell(row, col::kItalic) == QLatin1String("xieti"),
                                 effects.cell(row, col::kUnderline) == QLatin1String("xiahuaxian"));
        long long number = 0xFFFFFF;
        parseDecimal(effects.cell(row, col::kColourNumber), &number);
        colour_ = audio::colourFromNumber(number);
        lines_ = QStringList{text};
        size_ = audio::labelSize(font_, text);
        // A caption that does not cross the frame sideways must fit across
        // it to be read: smaller, then on more lines.
        const effects::Motion motion = effects::motionFromCode(effects.cell(row, col::kMotion));
        const int room = FrameRenderer::kWidth - 2 * kCaptionEdge;
        if (motion != effects::Motion::LeftToRight && motion != effects::Motion::RightToLeft && size_.width() > room) {
            const audio::FittedText fitted = audio::fitTextToWidth(font_, points, text, room,
                                                                   audio::smallestFittedSize(points), kMostLines);
            font_ = fitted.font;
            lines_ = fitted.lines;
            // The edges are part of the label, so that wherever the motion
            // holds it inside the frame its glyphs keep clear of the edges.
            size_ = QSize(audio::widestLine(font_, lines_) + 2 * kCaptionEdge,
                          QFontMetrics(font_).height() * int(lines_.size()));
            fitted_ = true;
        }
        // Places and the step are scaled the same way, so the caption crosses
        // the frame in the album seconds it crossed the preview panel.
        space_.panel = QSizeF(FrameRenderer::kWidth, FrameRenderer::kHeight);
        space_.label = QSizeF(size_);
        space_.scale = QPointF(double(FrameRenderer::kWidth) / effects::kPreviewWidth,
                               double(FrameRenderer::kHeight) / effects::kPreviewHeight);
        space_.fixed = QPointF(numberIn(effects.cell(row, col::kX), 0) * space_.scale.x(),
                               numberIn(effects.cell(row, col::kY), 0) * space_.scale.y());
        space_.step = step;
        ascent_ = QFontMetrics(font_).ascent();
        text_ = text;
    }

    void paint(QPainter& painter) override {
        if (ink_.isNull() && !glyphs_ && started()) makeInk();
        QPoint at = at_.toPoint();
        // Lyric and karaoke lines shown now keep the caption off them: it
        // goes to the nearest row above or below them while they show.
        if (lyrics_) {
            const QRect frame(0, 0, FrameRenderer::kWidth, FrameRenderer::kHeight);
            at = placeClearOf(QRect(at, size_), lyrics_(), frame, kLyricGap).topLeft();
        }
        if (!ink_.isNull()) {
            painter.drawImage(at, ink_);
        } else if (glyphs_) {
            painter.save();
            painter.setClipRect(QRect(0, 0, FrameRenderer::kWidth, FrameRenderer::kHeight));
            painter.setFont(font_);
            painter.setPen(colour_);
            painter.drawStaticText(at, *glyphs_);
            painter.restore();
        }
    }

    void step(int albumFrame) override {
        Table& effects = main_.table(effects::kEffectTable);
        const effects::EffectStep s = effects::stepEffectRow(effects, row_, audio::clockText(albumFrame), space_, &at_);
        if (s.started) visible = true;
        // Only the captions on screen hold their pictures: an album of many
        // captions would otherwise keep every one of them from the start.
        if (s.finished && !s.moving) dropInk();
    }

    bool started() const override {
        const Table* effects = main_.findTable(effects::kEffectTable);
        return effects && effects->cell(row_, col::kState) == effects::kMoving;
    }

private:
    void makeInk() {
        if (text_.isEmpty() || size_.isEmpty()) return;
        if (static_cast<long long>(size_.width()) * size_.height() <= kLargestInk) {
            ink_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
            ink_.fill(Qt::transparent);
            QPainter p(&ink_);
            const QFontMetrics metrics(font_);
            // Lines of a broken caption are centred under each other.
            for (int i = 0; i < lines_.size(); ++i) {
                const int left = (size_.width() - audio::labelSize(font_, lines_[i]).width()) / 2;
                drawText(p, QPoint(fitted_ ? left : 0, i * metrics.height()), lines_[i]);
            }
        } else {
            glyphs_.emplace(text_);
            glyphs_->setTextFormat(Qt::PlainText);
            glyphs_->prepare(QTransform(), font_);
        }
    }
    void dropInk() {
        ink_ = QImage();
        glyphs_.reset();
    }

    void drawText(QPainter& p, QPoint topLeft, const QString& text) {
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font_);
        p.setPen(colour_);
        p.drawText(topLeft + QPoint(0, ascent_), text);
    }

    Board& main_;
    int row_;
    LyricAreas lyrics_;
    QString text_;
    QStringList lines_;
    bool fitted_ = false;  // drawn smaller or on more lines to fit across
    QFont font_;
    QColor colour_;
    QSize size_;
    effects::MotionSpace space_;
    int ascent_ = 0;
    QPointF at_;
    QImage ink_;
    std::optional<QStaticText> glyphs_;
};

}  // namespace

std::vector<std::unique_ptr<FrameOverlay>> makeTextEffectOverlays(Board& main, Board& production, QStringList*,
                                                                  const LyricAreas& lyrics) {
    std::vector<std::unique_ptr<FrameOverlay>> overlays;
    Table* effects = main.findTable(effects::kEffectTable) ? &main.table(effects::kEffectTable) : nullptr;
    if (!effects || effects->count() == 0) return overlays;
    const int step = numberIn(production.text(kStepField), kDefaultStep);
    for (int r = 0; r < effects->count(); ++r) {
        // A caption still moving when the previous album ended (one heading
        // left or up never stops by itself) would otherwise not start at its
        // time in this one: every production starts with all captions waiting.
        effects->setCell(r, col::kState, effects::kWaiting);
        overlays.push_back(std::make_unique<TextEffectOverlay>(main, r, step, lyrics));
    }
    return overlays;
}

}  // namespace kvm
