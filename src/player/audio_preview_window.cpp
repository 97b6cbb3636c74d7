/*
 * Runs the music and lyric preview dialogs. Each plays the song picked from the album's music
 * table through an AudioPlayer. The two combo boxes fill from the album tables in prepare().
 * chooseSong() and chooseLyric() record the picked rows in song_ and lyric_. The lyric row is also
 * written as text into a board field, and showLyric() reads that field back to find the lyric's
 * look. Once playCommand() has started the song, a 40 ms timer drives tick(), which updates the
 * position label and the lines shown for the exact play position. When the player stops,
 * stopCommand() clears the display and closes the song, so every later play reopens the file.
 */
#include "player/audio_preview_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "album/binding.h"
#include "album/clock_text.h"
#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"
#include "album/media_lists.h"
#include "core/board.h"

namespace kvm::audio {

namespace {

// The panel size is used twice: as the lyric panel's fixed size and as the bounds that
// applyLyricLook lays the lines out in.
constexpr int kPanelWidth = 679;
constexpr int kPanelHeight = 390;
// 25 ticks a second show each new line within a frame of video of its
// time without looking the lines up a thousand times a second.
constexpr int kTickMs = 40;

// The lyric row is kept on the board as text. showLyric() parses it back, so prepare() and
// chooseLyric() must keep it current.
const QString kLyricIndexField = QStringLiteral("Edit_shijian_lrc_num");
const QString kDoubleClickField = QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo");
const QString kIdleTime = QStringLiteral("00:00");

// The song and lyric tables keep the name in column 1 and the path in 3.
QString nameOf(const Table& table, int row) { return table.cell(row, 1); }
QString pathOf(const Table& table, int row) { return table.cell(row, 3); }

}  // namespace

// Negative positions count as zero. Minutes are not wrapped into hours. For example, 125999 ms
// gives 125 seconds, which is minute 2 and second 5.
QString previewTimeText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

// The lyric label: sized to its lines (a line and its translation) and
// placed by the look, so new lines repaint only the rectangles of the old
// and the new ones.
class LyricLine : public QWidget {
public:
    explicit LyricLine(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Label_LRC"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The widget's geometry becomes the labels' bounding rectangle, so a change repaints only the
    // old and the new area. An empty list hides it.
    void show(const std::vector<LyricLabel>& labels) {
        labels_ = labels;
        setGeometry(lyricLabelsRect(labels));
        setVisible(!labels.empty());
        update();
    }
    const std::vector<LyricLabel>& labels() const { return labels_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Label rectangles are in panel coordinates while this widget sits at their bounding
        // rectangle, so painting is shifted back by the widget's own top-left.
        p.translate(-geometry().topLeft());
        for (const LyricLabel& label : labels_) paintLyricLabel(p, label);
    }

private:
    std::vector<LyricLabel> labels_;
};

class LyricPanel : public QWidget {
public:
    // The line starts hidden and appears only when showLyric() hands it labels.
    explicit LyricPanel(QWidget* parent) : QWidget(parent), line_(new LyricLine(this)) {
        setObjectName(QStringLiteral("Panel_LRC"));
        setFixedSize(kPanelWidth, kPanelHeight);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
        line_->hide();
    }
    LyricLine* line() const { return line_; }

private:
    LyricLine* line_;
};

AudioPreviewWindow::AudioPreviewWindow(Mode mode, Board& main, AudioPlayer::Output output, QWidget* parent)
    : SkinDialog(mode == Mode::Music ? QStringLiteral("TForm28") : QStringLiteral("TForm29"),
                 mode == Mode::Music ? QStringLiteral("音乐预览") : QStringLiteral("歌词预览"), QSize(719, 560),
                 parent),
      mode_(mode),
      main_(main),
      player_(std::make_unique<AudioPlayer>(output)) {
    // Starting at "0" lets showLyric() parse a valid row before any lyric is chosen. With lyrics
    // present, row 0's look is then used.
    board().define(kLyricIndexField, QStringLiteral("0"));

    auto* songCaption = new QLabel(QStringLiteral("选择音乐："), this);
    songCaption->setGeometry(20, 48, 80, 26);
    songs_ = new QComboBox(this);
    songs_->setObjectName(QStringLiteral("suiComboBox_yinyue"));
    songs_->setGeometry(100, 48, 270, 26);
    songEcho_ = new QLineEdit(this);
    songEcho_->setObjectName(QStringLiteral("suiEdit_xuanzhongyinyue"));
    songEcho_->setGeometry(380, 48, 319, 26);
    songEcho_->setReadOnly(true);

    auto* lyricCaption = new QLabel(QStringLiteral("选择歌词："), this);
    lyricCaption->setGeometry(20, 82, 80, 26);
    lyrics_ = new QComboBox(this);
    lyrics_->setObjectName(QStringLiteral("suiComboBox_geci"));
    lyrics_->setGeometry(100, 82, 270, 26);
    lyricEcho_ = new QLineEdit(this);
    lyricEcho_->setObjectName(QStringLiteral("suiEdit_xuanzhonggeci"));
    lyricEcho_->setGeometry(380, 82, 319, 26);
    lyricEcho_->setReadOnly(true);

    panel_ = new LyricPanel(this);
    panel_->move(20, 118);

    position_ = new QLabel(kIdleTime, this);
    position_->setObjectName(QStringLiteral("Label_dangqianshijian"));
    position_->setGeometry(20, 518, 44, 26);
    auto* bar = new QLabel(QStringLiteral("|"), this);
    bar->setGeometry(66, 518, 10, 26);
    bar->setAlignment(Qt::AlignCenter);
    length_ = new QLabel(kIdleTime, this);
    length_->setObjectName(QStringLiteral("Label_xianshi_zongshijian"));
    length_->setGeometry(78, 518, 44, 26);

    play_ = new QPushButton(mode == Mode::Music ? QStringLiteral("播放音乐") : QStringLiteral("预览歌词"), this);
    play_->setObjectName(QStringLiteral("suiButton1"));
    play_->setGeometry(369, 516, 100, 30);
    auto* stop = new QPushButton(QStringLiteral("停止播放"), this);
    stop->setObjectName(QStringLiteral("suiButton2"));
    stop->setGeometry(484, 516, 100, 30);
    auto* back = new QPushButton(QStringLiteral("返        回"), this);
    back->setObjectName(QStringLiteral("suiButton3"));
    back->setGeometry(599, 516, 100, 30);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer_xianshi_yinyue_dangqian_shijian"));
    timer_->setInterval(kTickMs);
    timer_->setTimerType(Qt::PreciseTimer);

    connect(songs_, qOverload<int>(&QComboBox::activated), this, &AudioPreviewWindow::chooseSong);
    connect(lyrics_, qOverload<int>(&QComboBox::activated), this, &AudioPreviewWindow::chooseLyric);
    connect(play_, &QPushButton::clicked, this, &AudioPreviewWindow::playCommand);
    connect(stop, &QPushButton::clicked, this, &AudioPreviewWindow::stopCommand);
    connect(back, &QPushButton::clicked, this, &AudioPreviewWindow::closeCommand);
    connect(timer_, &QTimer::timeout, this, &AudioPreviewWindow::tick);
    // The player's end only resets the window while the timer runs, which is while a song plays
    // from the play button.
    connect(player_.get(), &AudioPlayer::finished, this, [this] {
        if (timer_->isActive()) stopCommand();
    });
    connect(player_.get(), &AudioPlayer::problem, this, &AudioPreviewWindow::say);
}

AudioPreviewWindow::~AudioPreviewWindow() = default;

void AudioPreviewWindow::say(const QString& text) {
    if (message && !text.isEmpty()) message(text);
}

// An empty result means the preview may open. Lyric mode checks for lyrics before songs, so with
// neither table filled it names the missing lyrics.
QString AudioPreviewWindow::entryRefusal() const {
    const bool songs = main_.table(kMusicTable).count() > 0;
    if (mode_ == Mode::Music) return songs ? QString() : QStringLiteral("没有添加音乐文件,不能音乐预览！");
    if (main_.table(kLyricTable).count() == 0) return QStringLiteral("没有添加歌词文件,不能歌词预览！");
    if (!songs) return QStringLiteral("没有找到音乐文件,添加音乐文件后再进行歌词预览！");
    return QString();
}

void AudioPreviewWindow::run() {
    main_.setText(kDoubleClickField, QStringLiteral("shuangji_yulan"));
    const QString refusal = entryRefusal();
    if (!refusal.isEmpty()) {
        say(refusal);
        return;
    }
    // prepare() clears both combo boxes and the chosen rows, so the row picked in the area is the
    // only selection when the dialog opens.
    prepare();
    // The item the user selected in the area is the one to hear or read.
    if (mode_ == Mode::Music) {
        if (const std::optional<int> row = currentRow(main_, kMusicTable)) chooseSong(*row);
    } else if (const std::optional<int> row = currentRow(main_, kLyricTable)) {
        chooseLyric(*row);
    }
    // exec() blocks here until closeDialog() ends the dialog.
    exec();
}

void AudioPreviewWindow::prepare() {
    stopCommand();
    const Table& songs = main_.table(kMusicTable);
    const Table& lyrics = main_.table(kLyricTable);
    songs_->clear();
    for (int r = 0; r < songs.count(); ++r) songs_->addItem(nameOf(songs, r));
    songs_->setCurrentIndex(-1);
    lyrics_->clear();
    for (int r = 0; r < lyrics.count(); ++r) lyrics_->addItem(nameOf(lyrics, r));
    lyrics_->setCurrentIndex(-1);
    song_ = -1;
    lyric_ = -1;
    board().setText(kLyricIndexField, QStringLiteral("0"));
    position_->setText(kIdleTime);
    length_->setText(kIdleTime);
    songEcho_->clear();
    lyricEcho_->clear();
    showLyric({});
    timeline_ = LrcTimeline();
    // Only music mode empties the timed lyric table; in lyric mode chooseLyric() refills it.
    if (mode_ == Mode::Music) main_.table(kTimedLyricTable).clear();
}

// Opening the song here only reads its length for the label; stop() leaves it at 0. A failed open
// still keeps song_ at the row, so the play button tries the file again and reports the problem
// again.
void AudioPreviewWindow::chooseSong(int row) {
    const Table& songs = main_.table(kMusicTable);
    if (row < 0 || row >= songs.count()) return;
    // A song chosen while another plays stops it where it is.
    if (timer_->isActive()) stopCommand();
    songs_->setCurrentIndex(row);
    songEcho_->setText(nameOf(songs, row));
    song_ = row;
    player_->close();
    QString problem;
    if (!player_->open(pathOf(songs, row), &problem)) {
        say(problem);
        length_->setText(kIdleTime);
        return;
    }
    player_->stop();
    length_->setText(previewTimeText(player_->lengthMs()));
}

void AudioPreviewWindow::chooseLyric(int row) {
    const Table& lyrics = main_.table(kLyricTable);
    if (row < 0 || row >= lyrics.count()) return;
    lyrics_->setCurrentIndex(row);
    lyricEcho_->setText(nameOf(lyrics, row));
    lyric_ = row;
    // The index is written before the file is read, so the look follows the chosen row even when
    // reading fails.
    board().setText(kLyricIndexField, QString::number(row));
    const QString path = pathOf(lyrics, row);
    LrcTable table;
    QString problem;
    if (!readLrcFile(path, &table, &problem)) {
        // No lines of an earlier lyric may pass for this one's.
        fillTimedLyricTable(main_, LrcTable{});
        timeline_ = LrcTimeline();
        say(problem);
        return;
    }
    fillTimedLyricTable(main_, table);
    timeline_ = lrcTimeline(table);
    // say() drops empty text, so this shows a message only when lrcEmptyMessage has something to
    // report.
    say(lrcEmptyMessage(path, table));
}

// Lyric mode asks for a lyric first and then a song. The song check guards startSong(), which does
// not test for a negative row.
void AudioPreviewWindow::playCommand() {
    if (mode_ == Mode::Music) {
        if (song_ < 0) return say(QStringLiteral("没有选择音乐文件！"));
    } else {
        if (lyric_ < 0) return say(QStringLiteral("没有选择歌词文件！"));
        if (song_ < 0) return say(QStringLiteral("没有选择音乐文件！选择音乐文件后再进行歌词预览"));
    }
    startSong();
}

// The song is reopened from scratch because stopCommand() closes the player. A row past the
// table's end, after the table shrank, yields false without a message.
bool AudioPreviewWindow::startSong() {
    const Table& songs = main_.table(kMusicTable);
    if (song_ >= songs.count()) return false;
    timer_->stop();
    player_->close();
    QString problem;
    if (!player_->open(pathOf(songs, song_), &problem)) {
        say(problem);
        return false;
    }
    player_->play();
    length_->setText(previewTimeText(player_->lengthMs()));
    timer_->start();
    // The message box waits for the user; the clock and the lines go on
    // behind it, so the timer runs first.
    if (!player_->hasSound() && !toldNoSound_) {
        toldNoSound_ = true;
        say(QStringLiteral("没有找到声音输出设备，音乐将无声播放。"));
    }
    return true;
}

// Each label updates only when its table has rows. A player that stopped, at the end or after a
// failed open, makes the tick reset the window through stopCommand().
void AudioPreviewWindow::tick() {
    if (main_.table(kMusicTable).count() > 0) position_->setText(previewTimeText(player_->positionMs()));
    // The lines of the exact play position, not of its whole second.
    if (main_.table(kLyricTable).count() > 0) showLyric(lrcLinesAt(timeline_, player_->positionMs()));
    if (!player_->isPlaying()) stopCommand();
}

// A field that is not a number, or a row outside the lyric table, leaves the default look.
void AudioPreviewWindow::showLyric(const QStringList& lines) {
    LyricLook look;
    bool ok = false;
    const int row = board().text(kLyricIndexField).toInt(&ok);
    const Table& lyrics = main_.table(kLyricTable);
    if (ok && row >= 0 && row < lyrics.count()) look = lyricLookFromRow(lyrics.row(row));
    const std::vector<LyricLabel> labels = applyLyricLook(look, lines, QSize(kPanelWidth, kPanelHeight));
    const std::vector<LyricLabel>& shown = panel_->line()->labels();
    // Every tick finds the same lines again; only a change is drawn.
    const auto same = [](const LyricLabel& a, const LyricLabel& b) {
        return a.text == b.text && a.rect == b.rect && a.colour == b.colour && a.font == b.font;
    };
    // The four-iterator std::equal also compares lengths, so going from lines to none, or back,
    // counts as a change.
    if (std::equal(labels.begin(), labels.end(), shown.begin(), shown.end(), same)) return;
    panel_->line()->show(labels);
}

// The timer stops before the player closes, so no tick reads a closed player. Closing means the
// next play reopens the file and starts from 0.
void AudioPreviewWindow::stopCommand() {
    timer_->stop();
    showLyric({});
    position_->setText(kIdleTime);
    player_->close();
}

void AudioPreviewWindow::closeCommand() {
    stopCommand();
    closeDialog();
}

QString AudioPreviewWindow::positionText() const { return position_->text(); }
QString AudioPreviewWindow::lengthText() const { return length_->text(); }
// Only the first label's text is returned, which is the first line of the lines shown.
QString AudioPreviewWindow::lyricText() const {
    const std::vector<LyricLabel>& labels = panel_->line()->labels();
    return labels.empty() ? QString() : labels.front().text;
}
LyricLabel AudioPreviewWindow::lyricLabel() const {
    const std::vector<LyricLabel>& labels = panel_->line()->labels();
    return labels.empty() ? LyricLabel() : labels.front();
}
std::vector<LyricLabel> AudioPreviewWindow::lyricLabels() const { return panel_->line()->labels(); }
bool AudioPreviewWindow::timerRunning() const { return timer_->isActive(); }

}  // namespace kvm::audio
