/*
 * A dialog for timing lyrics to a song. The user types or imports the lines, plays the song and
 * taps space at the start of each line. In word mode the user instead holds space for each unit to
 * record karaoke durations. draft_ holds the lyric and is changed by the tap helpers lines_ and
 * words_. The table mirrors the draft through fillList and refreshList, and filling_ mutes the
 * table's signals while the code writes to it. A 30 ms timer runs tick, which recomputes the panel
 * from the draft. Saving writes LRC, KSC or word-stamped LRC, and saveAndAdd also imports the LRC
 * into the album and binds it to the song. dirty_ decides when to ask before replacing the lyric
 * or closing.
 */
#include "karaoke/lyric_maker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include "album/binding.h"
#include "album/karaoke_rows.h"
#include "lyrics/ksc_reader.h"
#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"
#include "media/lyric_import.h"
#include "media/media_export.h"
#include "album/media_lists.h"
#include "drawing/text_label.h"
#include "core/work_paths.h"
#include "ui/question_dialog.h"

namespace kvm::audio {

namespace {

QFont songFont(int pixels) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

QString clockText(qint64 ms) { return formatStamp(ms); }

// What the album shows at `ms` for this LRC text: every line of the last
// stamp at or before it.
QStringList shownLinesAt(const QString& lrc, qint64 ms) { return lrcLinesAt(lrcTimeline(parseLrc(lrc)), ms); }

// The karaoke colours of a new karaoke row: white text sung in blue.
const QColor kUnsung(255, 255, 255);
// Together with kUnsung, the colours used for the word-timed line drawn under the LRC lines.
const QColor kSung(0, 0, 255);

}  // namespace

// The black panel: the LRC line in the lyric's look, as the album shows it,
// and under it the line whose words are timed, coloured in as it is sung.
class LyricMakerPanel : public QWidget {
public:
    explicit LyricMakerPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Panel_geci_zhizuo"));
        // The fixed size matches the look panel, so applyLyricLook lays the lines out as the
        // album's panel would.
        setFixedSize(kLookPanelWidth, kLookPanelHeight);
    }
    void show(const LyricLook& look, const QStringList& lines, const QStringList& units,
              const std::vector<double>& sung) {
        // Only stores the state and schedules a repaint. tick calls this every 30 ms.
        look_ = look;
        lines_ = lines;
        units_ = units;
        sung_ = sung;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // The LRC lines are drawn first in the song's lyric look. The karaoke line is drawn on top
        // of them.
        for (const LyricLabel& label : applyLyricLook(look_, lines_, size())) paintLyricLabel(p, label);
        if (units_.isEmpty()) return;
        const QFont font = labelFont(QStringLiteral("黑体"), 14, true, false, false);
        const QString text = units_.join(QString());
        const QSize s = labelSize(font, text);
        // The word line is centred horizontally, with its top at one third of the panel's height.
        const QRect whole((width() - s.width()) / 2, height() / 3, s.width(), s.height());
        const TextOutline outline{outlineColourFor(kUnsung), outlineWidthFor(font)};
        paintLabelText(p, font, kUnsung, whole, text, outline);
        // The sung part: whole units, and the share of the unit being sung.
        const QFontMetrics metrics(font);
        int sungWidth = 0;
        // Each unit adds its advance times its sung share, which runs from 0 to 1. Example: two 14
        // px units with shares {1.0, 0.5} give 14 + 7 = 21 px. The blue copy is then painted in a
        // rectangle that width from the same left edge.
        for (int i = 0; i < units_.size() && i < int(sung_.size()); ++i)
            sungWidth += int(metrics.horizontalAdvance(units_[i]) * sung_[size_t(i)]);
        if (sungWidth > 0)
            paintLabelText(p, font, kSung, QRect(whole.left(), whole.top(), sungWidth, whole.height()), text,
                           {outlineColourFor(kSung), outlineWidthFor(font)});
    }

private:
    LyricLook look_;
    QStringList lines_;
    QStringList units_;
    std::vector<double> sung_;
};

LyricMakerDialog::LyricMakerDialog(Board& main, const WorkPaths& paths, AudioPlayer::Output output, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm_geci_zhizuo"), QStringLiteral("歌词制作"), QSize(900, 690), parent),
      main_(main),
      paths_(paths),
      player_(output, this) {
    // The widgets must exist before setWordMode, which writes to wordBox_ and hint_.
    buildWidgets();
    timer_ = new QTimer(this);
    // 30 ms gives roughly 33 updates a second for the clock, the slider and the panel.
    timer_->setInterval(30);
    connect(timer_, &QTimer::timeout, this, &LyricMakerDialog::tick);
    setWordMode(false);
    // When the song ends on its own, the toggle button goes back to "播放".
    connect(&player_, &AudioPlayer::finished, this, [this] { play_->setText(QStringLiteral("播放")); });
    connect(&player_, &AudioPlayer::problem, this, [this](const QString& text) { report(text); });
    // The choosers are std::function members so they can be replaced. By default the open dialog
    // starts in the song's folder.
    chooseOpenFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QFileInfo(songFile_).absolutePath(), filter);
    };
    chooseSaveFile = [this](const QString& suggested, const QString& filter) {
        // The overwrite question is ours, asked once for both ways of saving.
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存歌词"), suggested, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // confirm goes through this. If ask is emptied, confirm treats every question as answered yes.
    ask = [this](const QString& question) {
        QuestionDialog dialog(QStringLiteral("歌词制作"), this);
        return dialog.ask(question);
    };
}

LyricMakerDialog::~LyricMakerDialog() = default;

void LyricMakerDialog::buildWidgets() {
    auto label = [this](const QString& text, QRect where) {
        auto* l = new QLabel(text, this);
        l->setFont(songFont(12));
        l->setGeometry(where);
        return l;
    };
    auto button = [this](const QString& text, QRect where, auto run) {
        auto* b = new QPushButton(text, this);
        b->setFont(songFont(12));
        b->setGeometry(where);
        // The space bar stamps lines: it must not press the focused button.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, run);
        return b;
    };

    label(QStringLiteral("歌曲:"), QRect(12, 40, 40, 24));
    songs_ = new QComboBox(this);
    songs_->setObjectName(QStringLiteral("ComboBox_gequ"));
    songs_->setGeometry(52, 40, 280, 24);
    // None of these controls takes focus, so the space key stays with the dialog for stamping.
    songs_->setFocusPolicy(Qt::NoFocus);
    // activated fires only on a user's choice. The setCurrentIndex calls in refreshSongs and
    // chooseSong therefore do not reopen a song.
    connect(songs_, &QComboBox::activated, this, [this](int index) { chooseSong(index); });
    button(QStringLiteral("其它歌曲..."), QRect(340, 40, 90, 24), [this] {
        const QString file = chooseOpenFile(QStringLiteral("选择歌曲"), QStringLiteral("MP3 歌曲 (*.mp3)"));
        if (!file.isEmpty()) chooseOtherSong(file);
    });
    button(QStringLiteral("导入txt/lrc..."), QRect(438, 40, 110, 24), [this] {
        const QString file =
            chooseOpenFile(QStringLiteral("导入歌词"), QStringLiteral("歌词文本 (*.txt *.lrc);;所有文件 (*)"));
        if (!file.isEmpty()) importFile(file);
    });
    label(QStringLiteral("歌名:"), QRect(560, 40, 36, 24));
    title_ = new QLineEdit(this);
    title_->setGeometry(596, 40, 130, 24);
    // textEdited fires only on user edits, so the setText calls in chooseSong and importFile do
    // not mark the draft dirty.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) {
        draft_.title = t;
        changed();
    });
    label(QStringLiteral("歌手:"), QRect(734, 40, 36, 24));
    artist_ = new QLineEdit(this);
    artist_->setGeometry(770, 40, 120, 24);
    connect(artist_, &QLineEdit::textEdited, this, [this](const QString& t) {
        draft_.artist = t;
        changed();
    });

    label(QStringLiteral("歌词文本（每行一句，可以输入或粘贴）:"), QRect(12, 72, 300, 20));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Memo_geci"));
    text_->setGeometry(12, 94, 300, 250);
    button(QStringLiteral("按文本分行"), QRect(12, 350, 300, 26), [this] { useTypedText(text_->toPlainText()); });

    label(QStringLiteral("歌词行（选中一行，打点从这一行开始）:"), QRect(322, 72, 400, 20));
    list_ = new QTableWidget(0, 3, this);
    list_->setObjectName(QStringLiteral("ListView_geci_zhizuo"));
    list_->setGeometry(322, 94, 568, 282);
    list_->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("歌词"), QStringLiteral("逐字")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection lets selectedLine treat the first selected item as the line.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->setDefaultSectionSize(20);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->setColumnWidth(0, 90);
    list_->setColumnWidth(1, 380);
    list_->setColumnWidth(2, 60);
    // The filter passes space to the dialog's key handlers, so the key never reaches the table
    // itself.
    list_->installEventFilter(this);
    connect(list_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only the time column can be edited, because fillList leaves the other columns read-only.
        // The filling_ check ignores the changes refreshList makes itself.
        if (filling_ || item->column() != 0) return;
        QString problem;
        // Whether the text is accepted or not, refreshList then rewrites the cell from the draft.
        // A rejected stamp therefore reverts to the stored time, or to blank.
        if (!lines_.setStampText(item->row(), item->text(), &problem)) report(problem);
        else changed();
        refreshList();
    });
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
        // Selecting a line makes it the next line to stamp and restarts word taps there.
        if (!filling_ && selectedLine() >= 0) tapFrom(selectedLine());
    });
    // A click on the line already selected changes no selection, yet means
    // the same: the taps start again there.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (!filling_) tapFrom(row);
    });

    panel_ = new LyricMakerPanel(this);
    panel_->move(12, 388);

    const int x = 540, w = 350;
    position_ = label(QStringLiteral("00:00.00 / 00:00.00"), QRect(x, 388, w, 22));
    position_->setObjectName(QStringLiteral("Label_weizhi"));
    seekBar_ = new QSlider(Qt::Horizontal, this);
    seekBar_->setGeometry(x, 412, w, 22);
    seekBar_->setFocusPolicy(Qt::NoFocus);
    // sliderMoved fires only while the user drags. tick leaves the slider alone while it is held
    // down.
    connect(seekBar_, &QSlider::sliderMoved, this, [this](int ms) { player_.seek(ms); });
    play_ = button(QStringLiteral("播放"), QRect(x, 440, 110, 28), [this] {
        if (!player_.isOpen()) {
            report(QStringLiteral("请先选择歌曲！"));
            return;
        }
        if (player_.isPlaying()) player_.pause();
        else player_.play();
        play_->setText(player_.isPlaying() ? QStringLiteral("暂停") : QStringLiteral("播放"));
    });
    button(QStringLiteral("停止"), QRect(x + 120, 440, 110, 28), [this] {
        player_.stop();
        play_->setText(QStringLiteral("播放"));
    });
    button(QStringLiteral("从此行播放"), QRect(x + 240, 440, 110, 28), [this] { playFromSelected(); });
    // In word mode a click presses and releases at the same instant, which is the hint's "tap once
    // at each unit's end".
    button(QStringLiteral("打点（空格）"), QRect(x, 476, 170, 32), [this] {
        if (wordMode_) {
            pressWord();
            releaseWord();
        } else {
            stampLine();
        }
    })->setObjectName(QStringLiteral("Button_dadian"));
    button(QStringLiteral("退回一行"), QRect(x + 180, 476, 170, 32), [this] { undoLine(); });
    button(QStringLiteral("-0.1秒"), QRect(x, 514, 80, 26), [this] { nudgeSelected(-100); });
    button(QStringLiteral("+0.1秒"), QRect(x + 90, 514, 80, 26), [this] { nudgeSelected(100); });
    button(QStringLiteral("全部提前0.1秒"), QRect(x + 180, 514, 82, 26), [this] { shiftAll(-100); });
    button(QStringLiteral("全部推后0.1秒"), QRect(x + 268, 514, 82, 26), [this] { shiftAll(100); });
    wordBox_ = new QCheckBox(QStringLiteral("逐字打点（卡拉OK）：按住空格唱一个字，松开结束"), this);
    wordBox_->setFont(songFont(12));
    wordBox_->setGeometry(x, 546, w, 22);
    wordBox_->setFocusPolicy(Qt::NoFocus);
    connect(wordBox_, &QCheckBox::toggled, this, [this](bool on) { setWordMode(on); });
    button(QStringLiteral("保存LRC..."), QRect(x, 576, 110, 28), [this] { saveLrcCommand(); });
    button(QStringLiteral("保存KSC..."), QRect(x + 120, 576, 110, 28), [this] { saveKscCommand(); });
    button(QStringLiteral("保存并加入相册"), QRect(x + 240, 576, 110, 28), [this] { saveAndAdd(); });
    hint_ = label(QString(), QRect(x, 612, w, 60));
    hint_->setWordWrap(true);
}

// A song is picked automatically only when none has been chosen yet. The pick is the album's
// current music row, or the first row.
void LyricMakerDialog::start() {
    refreshSongs();
    if (songFile_.isEmpty() && songs_->count() > 0) {
        const std::optional<int> selected = currentRow(main_, kMusicTable);
        chooseSong(selected.value_or(0));
    }
    timer_->start();
    // setFocus after opening lets the first space press reach keyPressEvent.
    open();
    setFocus();
}

void LyricMakerDialog::refreshSongs() {
    songs_->clear();
    const Table& music = main_.table(kMusicTable);
    // Each item's data is its music row. An outside file gets -1.
    for (int r = 0; r < music.count(); ++r) songs_->addItem(music.cell(r, kMusicName), r);
    if (songRow_ >= 0 && songRow_ < songs_->count()) songs_->setCurrentIndex(songRow_);
    else if (!songFile_.isEmpty()) songs_->addItem(QFileInfo(songFile_).completeBaseName(), -1);
    // For an outside song the selection moves to that extra item, which is the last one.
    if (!songFile_.isEmpty() && songRow_ < 0) songs_->setCurrentIndex(songs_->count() - 1);
}

bool LyricMakerDialog::chooseSong(int index) {
    const Table& music = main_.table(kMusicTable);
    // An index outside the music table is refused without a message.
    if (index < 0 || index >= music.count()) return false;
    QString problem;
    if (!player_.open(music.cell(index, kMusicPath), &problem)) {
        QString ignored;
        // On failure the previously timed song is reopened and the choice is put back, so the
        // player and the list stay on that song.
        if (!songFile_.isEmpty()) player_.open(songFile_, &ignored);
        if (songRow_ >= 0) songs_->setCurrentIndex(songRow_);
        report(problem);
        return false;
    }
    songFile_ = music.cell(index, kMusicPath);
    songRow_ = index;
    songs_->setCurrentIndex(index);
    songTitle_ = music.cell(index, kMusicName);
    // The song's name fills the title only while the draft has none, so a typed or imported title
    // is kept.
    if (draft_.title.isEmpty()) {
        draft_.title = songTitle_;
        title_->setText(draft_.title);
    }
    // The slider works in milliseconds, from 0 to the song's length.
    seekBar_->setRange(0, int(player_.lengthMs()));
    play_->setText(QStringLiteral("播放"));
    return true;
}

bool LyricMakerDialog::chooseOtherSong(const QString& file) {
    QString problem;
    if (!player_.open(file, &problem)) {
        // The song being timed stays.
        QString ignored;
        if (!songFile_.isEmpty()) player_.open(songFile_, &ignored);
        report(problem);
        return false;
    }
    songFile_ = file;
    // songRow_ -1 marks a song from outside the album, which saveAndAdd refuses to bind.
    songRow_ = -1;
    refreshSongs();
    songTitle_ = QFileInfo(file).completeBaseName();
    if (draft_.title.isEmpty()) {
        draft_.title = songTitle_;
        title_->setText(draft_.title);
    }
    seekBar_->setRange(0, int(player_.lengthMs()));
    play_->setText(QStringLiteral("播放"));
    return true;
}

bool LyricMakerDialog::importFile(const QString& file) {
    LyricDraft read;
    QString error;
    // The file is read before asking anything, so an unreadable file leaves the draft untouched
    // without a question.
    if (!readDraftFile(file, &read, &error)) {
        report(error);
        return false;
    }
    if (dirty_ && !confirm(QStringLiteral("导入会替换现在的歌词和时间，继续吗？"))) return false;
    // The lyric is the file's, tags and all: a file without a title takes
    // the song's name, not what an earlier file said.
    if (read.title.isEmpty()) read.title = songTitle_;
    draft_ = std::move(read);
    // A word timing in progress would point into the replaced lines, so it is dropped.
    wordLine_ = -1;
    lines_.setCurrent(0);
    QStringList texts;
    for (const DraftLine& l : draft_.lines) texts << l.text;
    // The text box gets the imported lines, so "按文本分行" would rebuild the same lines without their
    // times.
    text_->setPlainText(texts.join(QLatin1Char('\n')));
    title_->setText(draft_.title);
    artist_->setText(draft_.artist);
    fillList();
    // Focus moves to the list so that space stamps lines instead of typing.
    list_->setFocus();
    // Freshly read, nothing of it is unsaved yet.
    dirty_ = false;
    return true;
}

void LyricMakerDialog::useTypedText(const QString& text) {
    LyricDraft typed = draftFromText(text);
    bool timed = false;
    // The question is asked only when some line already has a stamp. Typed changes with no stamps
    // are replaced silently.
    for (const DraftLine& l : draft_.lines) timed = timed || l.stamped();
    if (timed && !confirm(QStringLiteral("重新分行会清除已经打好的时间，继续吗？"))) return;
    // The tags survive re-splitting, and only the lines are replaced.
    typed.title = draft_.title;
    typed.artist = draft_.artist;
    typed.album = draft_.album;
    typed.author = draft_.author;
    draft_ = std::move(typed);
    lines_.setCurrent(0);
    fillList();
    changed();
    // The space bar now stamps lines rather than typing into the text.
    list_->setFocus();
}

void LyricMakerDialog::stampLine() {
    if (draft_.lines.empty()) {
        report(QStringLiteral("请先输入或导入歌词！"));
        return;
    }
    if (!player_.isOpen()) {
        report(QStringLiteral("请先选择歌曲！"));
        return;
    }
    // When stamp reports that nothing was stamped, nothing is marked as changed and the list is
    // not redrawn.
    if (!lines_.stamp(player_.positionMs())) return;
    changed();
    refreshList();
}

void LyricMakerDialog::beginWords(int line) {
    // The reset comes first, so a line that cannot begin leaves no word timing in progress.
    wordLine_ = -1;
    if (line < 0 || line >= int(draft_.lines.size())) return;
    QString problem;
    if (!words_.begin(&draft_.lines[size_t(line)], &problem)) {
        report(problem);
        return;
    }
    wordLine_ = line;
}

void LyricMakerDialog::pressWord() {
    if (!player_.isOpen()) {
        report(QStringLiteral("请先选择歌曲！"));
        return;
    }
    // A new line starts when none is in progress or the current one has all its units timed.
    if (wordLine_ < 0 || words_.finished()) {
        // The next line to time is the selected one, or the one after the
        // line just finished.
        int line = selectedLine();
        if (wordLine_ >= 0 && words_.finished()) line = wordLine_ + 1;
        beginWords(line < 0 ? 0 : line);
        if (wordLine_ < 0) return;
        // selectLine sets filling_, so the selection signal does not reach tapFrom, which would
        // reset wordLine_ to -1.
        selectLine(wordLine_);
    }
    words_.press(player_.positionMs());
}

void LyricMakerDialog::releaseWord() {
    if (wordLine_ < 0) return;
    // The list is redrawn even when release recorded nothing.
    if (words_.release(player_.positionMs())) changed();
    refreshList();
}

void LyricMakerDialog::undoLine() {
    // In word mode the last word tap is undone first. Only when there is none does a line stamp go
    // back.
    if (wordMode_ && wordLine_ >= 0 && words_.undo()) {
        changed();
        refreshList();
        return;
    }
    if (lines_.undo()) {
        changed();
        refreshList();
    }
}

void LyricMakerDialog::nudgeSelected(qint64 deltaMs) {
    const int line = selectedLine();
    // An unstamped or unselected line has no time to move, so nothing happens.
    if (line < 0 || !draft_.lines[size_t(line)].stamped()) return;
    lines_.nudge(line, deltaMs);
    changed();
    refreshList();
}

void LyricMakerDialog::shiftAll(qint64 deltaMs) {
    lines_.shiftAll(deltaMs);
    changed();
    refreshList();
}

void LyricMakerDialog::playFromSelected() {
    if (!player_.isOpen()) {
        report(QStringLiteral("请先选择歌曲！"));
        return;
    }
    // From the selected line's stamp, or from the last stamp before it.
    qint64 from = 0;
    for (int i = std::max(selectedLine(), 0); i >= 0 && i < int(draft_.lines.size()); --i) {
        if (draft_.lines[size_t(i)].stamped()) {
            from = draft_.lines[size_t(i)].startMs;
            break;
        }
    }
    shown_.clear();
    // One second of lead-in, never before 0. Example: a stamp at 00:12.30 seeks to 11300 ms.
    player_.seek(std::max<qint64>(from - 1000, 0));
    player_.play();
    play_->setText(QStringLiteral("暂停"));
}

namespace {

QString replaceQuestion(const QString& path) {
    return QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path));
}

QString savedMessage(const QString& path) {
    return QStringLiteral("歌词已保存到：%1").arg(QDir::toNativeSeparators(path));
}

}  // namespace

bool LyricMakerDialog::writeChecked(const QString& path, const QString& text, bool replaceAgreed) {
    // replaceAgreed skips the question when chooseTarget has already asked it for this path.
    if (!replaceAgreed && QFileInfo::exists(path) && !confirm(replaceQuestion(path))) return false;
    QString error;
    if (!writeLyricFile(path, text, &error)) {
        report(error);
        return false;
    }
    return true;
}

QString newLyricPath(const QString& folder, const QString& baseName, const QString& extension) {
    // Beside the song, under the song's name; a lyric already there (the
    // shipped sample's, say) is not offered for replacing: a number is added.
    const QDir dir(folder);
    // The names tried are base, base(2), …, base(999). Example: with song.lrc present, song(2).lrc
    // is returned. If all of them are taken, the plain name is returned.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? baseName : QStringLiteral("%1(%2)").arg(baseName).arg(n);
        const QString path = dir.filePath(name + QLatin1Char('.') + extension);
        if (!QFileInfo::exists(path)) return path;
    }
    return dir.filePath(baseName + QLatin1Char('.') + extension);
}

bool LyricMakerDialog::saveLrc(const QString& path, bool replaceAgreed) {
    int unstamped = 0;
    for (const DraftLine& l : draft_.lines) unstamped += l.stamped() ? 0 : 1;
    // An empty draft also lands here, because 0 unstamped lines equals 0 lines.
    if (unstamped == int(draft_.lines.size())) {
        report(QStringLiteral("还没有为歌词打点，没有可以保存的时间。"));
        return false;
    }
    if (unstamped > 0 &&
        !confirm(QStringLiteral("还有 %1 行没有打点，这些行不会保存。继续保存吗？").arg(unstamped)))
        return false;
    // Only stamped lines are written, because lrcText skips the others.
    if (!writeChecked(path, lrcText(draft_), replaceAgreed)) return false;
    dirty_ = false;
    return true;
}

bool LyricMakerDialog::saveKsc(const QString& path, bool replaceAgreed) {
    bool any = false;
    for (const DraftLine& l : draft_.lines) any = any || l.wordsTimed();
    if (!any) {
        report(QStringLiteral("还没有逐字打点的歌词行，没有可以保存的卡拉OK歌词。"));
        return false;
    }
    // The extension chosen in the dialog decides between word-stamped LRC and KSC text.
    const bool lrc = QFileInfo(path).suffix().compare(QLatin1String("lrc"), Qt::CaseInsensitive) == 0;
    if (!writeChecked(path, lrc ? wordTimedLrcText(draft_) : kscText(draft_), replaceAgreed)) return false;
    dirty_ = false;
    return true;
}

QString LyricMakerDialog::chooseTarget(const QString& extension, const QString& filter) {
    QString suggested = suggestedPath(extension);
    for (;;) {
        const QString path = chooseSaveFile(suggested, filter);
        // The loop ends on a cancel (empty path), on a name that does not exist yet, or on an
        // agreed replace.
        if (path.isEmpty() || !QFileInfo::exists(path) || confirm(replaceQuestion(path))) return path;
        // "取消" on the question: back to the dialog, where the user was.
        suggested = path;
    }
}

void LyricMakerDialog::saveLrcCommand() {
    const QString path = chooseTarget(QStringLiteral("lrc"), QStringLiteral("LRC 歌词 (*.lrc)"));
    if (!path.isEmpty() && saveLrc(path, true)) report(savedMessage(path));
}

void LyricMakerDialog::saveKscCommand() {
    // The word timing goes to a KSC file, or to an LRC file with word
    // stamps when the name ends in .lrc.
    const QString path =
        chooseTarget(QStringLiteral("ksc"), QStringLiteral("卡拉OK歌词 (*.ksc);;逐字LRC歌词 (*.lrc)"));
    if (!path.isEmpty() && saveKsc(path, true)) report(savedMessage(path));
}

bool LyricMakerDialog::saveAndAdd() {
    if (songRow_ < 0) {
        report(QStringLiteral("只能为相册中的歌曲加入歌词：请在“歌曲”中选择相册里的歌曲。"));
        return false;
    }
    const QString lrcPath = chooseTarget(QStringLiteral("lrc"), QStringLiteral("LRC 歌词 (*.lrc)"));
    if (lrcPath.isEmpty() || !saveLrc(lrcPath, true)) return false;
    const int song = songRow_;
    // Counting rows before and after the import shows whether LyricImport added a row, and where
    // it starts.
    const int before = main_.table(kLyricTable).count();
    const MediaImportResult result = LyricImport(main_, paths_).run({lrcPath});
    const int added = main_.table(kLyricTable).count() - before;
    // The song is bound to the first new row, whose index is the old count.
    if (added > 0) bindSongToLyric(main_, song, before);
    copyLyricsToExportFolders(main_, paths_);
    QStringList messages;
    if (!result.message().isEmpty()) messages << result.message();
    messages << savedMessage(lrcPath);

    bool words = false;
    for (const DraftLine& l : draft_.lines) words = words || l.wordsTimed();
    if (words) {
        // The KSC file goes beside the LRC file under the same base name.
        const QString kscPath = QFileInfo(lrcPath).absolutePath() + QLatin1Char('/') +
                                QFileInfo(lrcPath).completeBaseName() + QStringLiteral(".ksc");
        // replaceAgreed is false here, so an existing KSC file still gets its own question.
        if (writeChecked(kscPath, kscText(draft_), false)) {
            // Karaoke files go with songs by position: the song's own row
            // takes the new file, keeping the look chosen for it.
            Table& karaoke = main_.table(kKaraokeTable);
            // Example: for song 2 with 5 karaoke rows, row 2 is overwritten. With exactly 2 rows a
            // new row is appended as row 2. With fewer rows the file is kept but not added.
            if (song < karaoke.count()) {
                karaoke.setCell(song, kKscPath, kscPath);
                karaoke.setCell(song, kKscName, QFileInfo(kscPath).completeBaseName());
            } else if (song == karaoke.count()) {
                karaoke.addRow(kscRowCells(song + 1, kscPath));
            } else {
                messages << QStringLiteral("卡拉OK歌词按顺序与歌曲对应，请先为前面的歌曲加入卡拉OK歌词。已保存：%1")
                                .arg(QDir::toNativeSeparators(kscPath));
            }
        }
    }
    dirty_ = false;
    // afterAdding runs once the album tables have changed, whether or not a row was added.
    if (afterAdding) afterAdding();
    if (added > 0) messages.prepend(QStringLiteral("歌词已加入相册，并与歌曲“%1”绑定。")
                                        .arg(main_.table(kMusicTable).cell(song, kMusicName)));
    if (!messages.isEmpty()) report(messages.join(QLatin1Char('\n')));
    // Returns true only when the import added a lyric row.
    return added > 0;
}

QString LyricMakerDialog::suggestedPath(const QString& extension) const {
    // Without a song, the suggestion is a "歌词" file in the home folder.
    if (songFile_.isEmpty()) return newLyricPath(QDir::homePath(), QStringLiteral("歌词"), extension);
    const QFileInfo song(songFile_);
    return newLyricPath(song.absolutePath(), song.completeBaseName(), extension);
}

LyricLook LyricMakerDialog::lookOfSong() const {
    // Only an album song can have a bound lyric and its look. An outside song uses the default
    // look.
    if (songRow_ >= 0) {
        if (const std::optional<int> lyric = lyricOfSong(main_, songRow_))
            return lyricLookFromRow(main_.table(kLyricTable).row(*lyric));
    }
    return LyricLook{};
}

void LyricMakerDialog::setWordMode(bool on) {
    wordMode_ = on;
    // Switching modes drops any word timing in progress, so the next press starts from the
    // selection.
    wordLine_ = -1;
    // The box is set only when it differs, so a call made from its own toggled signal does not set
    // it again.
    if (wordBox_->isChecked() != on) wordBox_->setChecked(on);
    hint_->setText(on ? QStringLiteral("选中已打点的一行，播放到这一行时按住空格唱一个字，松开结束这个字；"
                                       "也可以在每个字唱完时按一下空格。")
                      : QStringLiteral("播放歌曲，每唱到一行的开头按一下空格（或“打点”），时间记在当前行，然后转到下一行。"));
}

QString LyricMakerDialog::shownLine() const { return shown_.join(QLatin1Char('\n')); }

void LyricMakerDialog::tick() {
    // While hidden the timer keeps running but does nothing. closeCommand stops it.
    if (!isVisible()) return;
    const qint64 at = player_.positionMs();
    position_->setText(clockText(at) + QStringLiteral(" / ") + clockText(player_.lengthMs()));
    // While the user drags the slider, it is not pulled back to the player's position.
    if (!seekBar_->isSliderDown()) seekBar_->setValue(int(at));
    // The lines the album shows at this moment, worked out from the saved
    // stamps, so it also stays right after a seek backwards.
    shown_ = shownLinesAt(lrcText(draft_), at);

    // The line whose words are timed and being sung now, coloured in.
    QStringList units;
    std::vector<double> sung;
    // The first word-timed line whose span, extended by one second past its end, holds the current
    // time is coloured.
    for (const DraftLine& l : draft_.lines) {
        if (!l.wordsTimed() || at < l.startMs || at > l.endMs + 1000) continue;
        QString reason;
        // A line whose units do not split ends the search.
        if (!splitKscUnits(l.text, &units, &reason)) break;
        qint64 from = l.startMs;
        for (int ms : l.unitMs) {
            // Example: a 400 ms unit starting at 1000 has a share of 0.25 at 1100. A unit with
            // zero or negative duration counts as fully sung once reached. Units without a
            // duration get no share and stay white.
            sung.push_back(ms <= 0 ? (at >= from ? 1.0 : 0.0) : std::clamp(double(at - from) / ms, 0.0, 1.0));
            from += ms;
        }
        break;
    }
    panel_->show(lookOfSong(), shown_, units, sung);
}

void LyricMakerDialog::changed() { dirty_ = true; }

void LyricMakerDialog::tapFrom(int line) {
    // The chosen line becomes the one the next line stamp goes to.
    lines_.setCurrent(line);
    // Word taps begin again with the chosen line as well.
    wordLine_ = -1;
    refreshList();
}

int LyricMakerDialog::selectedLine() const {
    const QList<QTableWidgetItem*> items = list_->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

void LyricMakerDialog::selectLine(int line) {
    filling_ = true;
    // filling_ keeps this selection from reaching tapFrom through itemSelectionChanged.
    list_->selectRow(line);
    filling_ = false;
}

void LyricMakerDialog::fillList() {
    filling_ = true;
    list_->setRowCount(int(draft_.lines.size()));
    for (int r = 0; r < int(draft_.lines.size()); ++r) {
        // Existing items are reused, and only rows that are new get items.
        for (int c = 0; c < 3; ++c)
            if (!list_->item(r, c)) list_->setItem(r, c, new QTableWidgetItem);
        // The text and word columns lack ItemIsEditable, so only the time column can be edited.
        list_->item(r, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->item(r, 2)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    filling_ = false;
    refreshList();
}

void LyricMakerDialog::refreshList() {
    filling_ = true;
    // A changed number of lines needs new items, so fillList rebuilds the table and calls back
    // here.
    if (list_->rowCount() != int(draft_.lines.size())) {
        filling_ = false;
        fillList();
        return;
    }
    for (int r = 0; r < int(draft_.lines.size()); ++r) {
        const DraftLine& l = draft_.lines[size_t(r)];
        list_->item(r, 0)->setText(l.stamped() ? formatStamp(l.startMs) : QString());
        list_->item(r, 1)->setText(l.text);
        list_->item(r, 2)->setText(l.wordsTimed() ? QStringLiteral("已打点") : QString());
        // The line the next stamp goes to stands out.
        const bool next = r == lines_.current();
        QFont f = list_->item(r, 1)->font();
        f.setBold(next);
        for (int c = 0; c < 3; ++c) {
            list_->item(r, c)->setFont(f);
            list_->item(r, c)->setBackground(next ? QColor(255, 244, 200) : QColor(Qt::white));
        }
    }
    // The range check skips scrolling when the current line lies beyond the last row.
    if (lines_.current() < list_->rowCount()) list_->scrollToItem(list_->item(lines_.current(), 1));
    filling_ = false;
}

bool LyricMakerDialog::eventFilter(QObject* watched, QEvent* event) {
    // Space in the line list times lines, as anywhere else in the dialog
    // (while a time is edited, its editor has the keys).
    if (watched == list_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            // The space key is consumed here so the table does not handle it.
            if (event->type() == QEvent::KeyPress) keyPressEvent(key);
            else keyReleaseEvent(key);
            return true;
        }
    }
    return SkinDialog::eventFilter(watched, event);
}

void LyricMakerDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Space) {
        SkinDialog::keyPressEvent(e);
        return;
    }
    // Holding space sends repeated presses. Only the first one counts, so one hold times one unit.
    if (e->isAutoRepeat()) return;
    if (wordMode_) pressWord();
    else stampLine();
}

void LyricMakerDialog::keyReleaseEvent(QKeyEvent* e) {
    // Only the real release ends a unit. Outside word mode the release goes to the base class.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && wordMode_) {
        releaseWord();
        return;
    }
    SkinDialog::keyReleaseEvent(e);
}

void LyricMakerDialog::closeCommand() {
    // Unsaved changes need the user's agreement before the dialog closes.
    if (dirty_ && !confirm(QStringLiteral("歌词的时间还没有保存，确定关闭吗？"))) return;
    // The player and the timer stop before closing, so nothing plays or ticks behind the closed
    // dialog.
    player_.stop();
    timer_->stop();
    closeDialog();
}

void LyricMakerDialog::report(const QString& text) {
    // With no tell set, messages are dropped.
    if (tell) tell(text);
}

// Without ask every question counts as yes, so saving and closing go ahead.
bool LyricMakerDialog::confirm(const QString& question) { return !ask || ask(question); }

}  // namespace kvm::audio
