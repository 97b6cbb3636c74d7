/*
 * Runs the text-effect dialog on its own board, whose effect table is a copy of the main board's.
 * open() copies the album table in, shows the dialog modally and writes the copy back only if it
 * differs. The input widgets feed currentInput(), which drives both the live sample label and
 * addCommand(). A preview creates one hidden label per table row; the 50 ms timer then calls
 * tick(), which advances a tick count on the board, steps each row through stepEffectRow and stops
 * once PreviewRun reports every awaited row finished. takeAlbumEffects, handOver and closeCommand
 * each call stopPreview() first, which resets row states to waiting and frees the preview labels.
 */
#include "effects/text_effect_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "album/clock_text.h"
#include "album/named_colours.h"
#include "drawing/text_label.h"
#include "effects/text_motion.h"
#include "panels/row_drag_list.h"
#include "album/row_reorder.h"
#include "ui/table_model.h"

namespace kvm::effects {

namespace {

// These defaults are restored by prepareInputs() and the 默认 buttons. kDefaultSize is found with
// findText in the size list, so a value outside kSmallestSize..kLargestSize would leave no size
// selected.
const QString kDefaultText = QStringLiteral("此处输入文字");
const QString kDefaultColour = QStringLiteral("clWhite");
const QString kDefaultFace = QStringLiteral("黑体");
const QString kDefaultSize = QStringLiteral("10");

// The editor's state board.
const QString kStep = QStringLiteral("Edit_wenzizhuangshi_num");
// The board keys below hold text. kTicks is the tick count and kMode is kSingle or kAll. kCreated
// is "chuangjian" while preview labels exist and "wu" otherwise. kClock is the clock text mirrored
// into clock_, and kStep is the step handed to each motion.
const QString kTicks = QStringLiteral("Edit_wenzi_num");
const QString kMode = QStringLiteral("Edit_yulanfangshi");
const QString kCreated = QStringLiteral("Edit_chuangjian");
const QString kAnyMoved = QStringLiteral("Edit_jiance_zhuangtai_qidongleijia");
const QString kWaitingCount = QStringLiteral("Edit_jiance_zhuangtai");
const QString kClock = QStringLiteral("Edit_shijian");
const QString kSingle = QStringLiteral("dangeyulan");
const QString kAll = QStringLiteral("quanbuyulan");

// The "50 ms pause" of each preview tick: about 20 ticks per real second.
constexpr int kTickMs = 50;

// Draws a 16 x 12 swatch in the colour with a border. The temporary QPainter is destroyed at the
// end of its statement, so painting is finished before the pixmap becomes an icon.
QIcon swatch(long long number) {
    QPixmap p(16, 12);
    p.fill(audio::colourFromNumber(number));
    QPainter(&p).drawRect(0, 0, 15, 11);
    return QIcon(p);
}

// Each helper below parents its widget to `parent`, which then owns and deletes it; the returned
// pointer is only for further setup.
QLabel* caption(const char* text, QWidget* parent, QRect where) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(where);
    return l;
}

QComboBox* comboBox(const char* name, QWidget* parent, QRect where) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(where);
    return c;
}

QPushButton* pushButton(const QString& text, const char* name, QWidget* parent, QRect where) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(where);
    return b;
}

// Returns the parsed decimal when it fits an int, otherwise the fallback. For example, "10" gives
// 10, while a failed parse or a value such as 3000000000 gives the fallback.
int numberOr(const QString& text, int fallback) {
    long long value = 0;
    return parseDecimal(text, &value) && value >= INT_MIN && value <= INT_MAX ? int(value) : fallback;
}

// QLabel paints its text in the WindowText role, so changing that role in a copy of its palette
// recolours only this label's text.
void colourLabel(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

}  // namespace

// The board values are defined before any widget is built. kTicks "0", kClock "00:00" and kCreated
// "wu" are the same state stopPreview() restores, so the first preview starts like later ones.
TextEffectEditor::TextEffectEditor(Board& main, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm3"), QStringLiteral("文字特效"), QSize(900, 640), parent), main_(main) {
    Board& b = board();
    b.define(kStep, QStringLiteral("3"));
    b.define(kTicks, QStringLiteral("0"));
    b.define(kMode, QString());
    b.define(kCreated, QStringLiteral("wu"));
    b.define(kAnyMoved, QStringLiteral("0"));
    b.define(kWaitingCount, QStringLiteral("0"));
    b.define(kClock, QStringLiteral("00:00"));
    effects().captions = effectTableCaptions();
    visibleList().captions = visibleListCaptions();

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel_LRC"));
    panel_->setGeometry(20, 50, kPreviewWidth, kPreviewHeight);
    panel_->setAutoFillBackground(true);
    QPalette black = panel_->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel_->setPalette(black);
    sample_ = new QLabel(kDefaultText, panel_);
    sample_->setObjectName(QStringLiteral("Label_wenzi"));
    sample_->setTextFormat(Qt::PlainText);
    sample_->move(10, 10);

    clock_ = new QLineEdit(QStringLiteral("00:00"), this);
    clock_->setObjectName(kClock);
    clock_->setReadOnly(true);
    clock_->setFocusPolicy(Qt::NoFocus);
    clock_->setGeometry(20, 348, 80, 26);
    clock_->setStyleSheet(QStringLiteral("QLineEdit { color: yellow; background: black; }"));
    // Keeps clock_ showing kClock whenever the board reports a change to that key.
    b.onChange(kClock, [this](const QString& text) { clock_->setText(text); });

    const int cx = 550, ix = 625, iw = 170, dx = 805, dw = 68, h = 26;
    caption("文字内容", this, QRect(cx, 50, 70, h));
    text_ = new QLineEdit(kDefaultText, this);
    text_->setObjectName(QStringLiteral("suiEdit_wenzi"));
    text_->setGeometry(ix, 50, iw + dw + 10, h);

    caption("出现时间", this, QRect(cx, 90, 70, h));
    minutes_ = comboBox("suiComboBox_fen", this, QRect(ix, 90, 120, h));
    seconds_ = comboBox("suiComboBox_miao", this, QRect(ix + 128, 90, 120, h));

    caption("文字特效", this, QRect(cx, 130, 70, h));
    names_ = comboBox("suiComboBox_texiao_name", this, QRect(ix, 130, iw, h));
    QPushButton* nameDefault = pushButton(QStringLiteral("默认"), "suiButton_moren_texiao", this, QRect(dx, 130, dw, h));

    caption("文字颜色", this, QRect(cx, 170, 70, h));
    colours_ = comboBox("suiColorBox_texiao_name", this, QRect(ix, 170, iw, h));
    // Each item carries the colour's name as item data. Items follow the order of namedColours(),
    // which currentInput() relies on when it indexes that list by currentIndex().
    for (const audio::NamedColour& c : audio::namedColours()) colours_->addItem(swatch(c.number), c.shown, c.name);
    QPushButton* colourDefault = pushButton(QStringLiteral("默认"), "suiButton_moren_yanse", this, QRect(dx, 170, dw, h));

    caption("文字字体", this, QRect(cx, 210, 70, h));
    faces_ = comboBox("suiFontComboBox_texiao_name", this, QRect(ix, 210, iw, h));
    // The three preferred faces come first, followed by each installed family not already listed.
    // This keeps the defaults at fixed positions at the top.
    QStringList faces = {kDefaultFace, QStringLiteral("宋体"), QStringLiteral("微软雅黑")};
    for (const QString& family : QFontDatabase::families())
        if (!faces.contains(family)) faces << family;
    faces_->addItems(faces);
    QPushButton* faceDefault = pushButton(QStringLiteral("默认"), "suiButton_moren_ziti", this, QRect(dx, 210, dw, h));

    caption("文字大小", this, QRect(cx, 250, 70, h));
    sizes_ = comboBox("suiFontSizeComboBox_texiao_name", this, QRect(ix, 250, iw, h));
    QPushButton* sizeDefault = pushButton(QStringLiteral("默认"), "suiButton_moren_daxiao", this, QRect(dx, 250, dw, h));

    caption("文字字型", this, QRect(cx, 290, 70, h));
    bold_ = new QCheckBox(QStringLiteral("粗体"), this);
    bold_->setObjectName(QStringLiteral("suiCheckBox_cuti"));
    bold_->setGeometry(ix, 290, 56, h);
    italic_ = new QCheckBox(QStringLiteral("斜体"), this);
    italic_->setObjectName(QStringLiteral("suiCheckBox_xieti"));
    italic_->setGeometry(ix + 58, 290, 56, h);
    underline_ = new QCheckBox(QStringLiteral("下划线"), this);
    underline_->setObjectName(QStringLiteral("suiCheckBox_xiahuaxian"));
    underline_->setGeometry(ix + 116, 290, 70, h);
    QPushButton* styleDefault = pushButton(QStringLiteral("默认"), "suiButton_moren_zixing", this, QRect(dx, 290, dw, h));

    const struct {
        const char* text;
        const char* name;
    } commands[] = {{"添加特效", "suiButton_tianjia"},    {"单个预览", "suiButton_dange_yulan"},
                    {"全部预览", "suiButton_quanbu_yulan"}, {"停止预览", "suiButton_tingzhi_yulan"},
                    {"删除特效", "suiButton_shanchu"},      {"全部删除", "suiButton_quanbu_shanchu"},
                    {"返     回", "suiButton_fanhui"}};
    std::vector<QPushButton*> buttons;
    // The seven commands sit in one row at 110-pixel steps: the first at x 112, the last at 112 +
    // 6 × 110 = 772. The connections below pick the buttons by this index.
    for (int i = 0; i < 7; ++i)
        buttons.push_back(pushButton(QString::fromUtf8(commands[i].text), commands[i].name, this,
                                     QRect(112 + i * 110, 346, 100, 30)));

    list_ = new panels::RowDragList(visibleList(), 9, this);
    list_->setObjectName(kVisibleList);
    list_->setGeometry(20, 388, 860, 232);
    list_->setModel(new TableModel(visibleList(), list_));
    list_->horizontalHeader()->setDefaultSectionSize(94);  // the nine columns side by side
    // The colour number rides along without a column; a model reset shows
    // every column again.
    list_->setColumnHidden(9, true);
    connect(list_->model(), &QAbstractItemModel::modelReset, list_, [this] { list_->setColumnHidden(9, true); });
    // A drop hands over the new row order. reorder() refuses it during a preview or when it is not
    // a permutation of the rows.
    list_->onDrop = [this](const std::vector<int>& order) { reorder(order); };

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &TextEffectEditor::tick);

    connect(text_, &QLineEdit::textChanged, this, [this] { showSample(); });
    for (QComboBox* c : {colours_, faces_, sizes_})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { showSample(); });
    for (QCheckBox* c : {bold_, italic_, underline_}) connect(c, &QCheckBox::toggled, this, [this] { showSample(); });
    // With no effect names the default is -1, meaning no selection, instead of an index 0 that
    // does not exist.
    connect(nameDefault, &QPushButton::clicked, this, [this] { names_->setCurrentIndex(names_->count() ? 0 : -1); });
    connect(colourDefault, &QPushButton::clicked, this,
            [this] { colours_->setCurrentIndex(audio::namedColourIndex(kDefaultColour)); });
    connect(faceDefault, &QPushButton::clicked, this, [this] { faces_->setCurrentIndex(faces_->findText(kDefaultFace)); });
    connect(sizeDefault, &QPushButton::clicked, this, [this] { sizes_->setCurrentIndex(sizes_->findText(kDefaultSize)); });
    connect(styleDefault, &QPushButton::clicked, this, [this] {
        for (QCheckBox* c : {bold_, italic_, underline_}) c->setChecked(false);
    });
    connect(buttons[0], &QPushButton::clicked, this, &TextEffectEditor::addCommand);
    connect(buttons[1], &QPushButton::clicked, this, &TextEffectEditor::previewSelectedCommand);
    connect(buttons[2], &QPushButton::clicked, this, &TextEffectEditor::previewAllCommand);
    connect(buttons[3], &QPushButton::clicked, this, &TextEffectEditor::stopPreview);
    connect(buttons[4], &QPushButton::clicked, this, &TextEffectEditor::deleteCommand);
    connect(buttons[5], &QPushButton::clicked, this, &TextEffectEditor::deleteAllCommand);
    connect(buttons[6], &QPushButton::clicked, this, &TextEffectEditor::closeCommand);

    // Everything but "停止预览" and "返     回" rests while a preview runs.
    editingControls_ = {text_, minutes_, seconds_, names_, colours_, faces_, sizes_, bold_, italic_, underline_,
                        nameDefault, colourDefault, faceDefault, sizeDefault, styleDefault,
                        buttons[0], buttons[1], buttons[2], buttons[4], buttons[5], list_};
    // Fills the option lists and selects the defaults, which also draws the first sample.
    prepareInputs();
}

TextEffectEditor::~TextEffectEditor() {
    timer_->stop();
    // The list's model reads the board's table; it goes first.
    delete list_;
}

// Returns the first push button whose caption matches exactly, or null. Captions such as "返     回"
// must include their inner spaces.
QPushButton* TextEffectEditor::button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// labels_ holds one label per table row only while a preview runs. Any other row, or no run, gives
// null.
QLabel* TextEffectEditor::previewLabel(int row) const {
    return row >= 0 && row < int(labels_.size()) ? labels_[size_t(row)] : nullptr;
}

// With no message handler set, the text is dropped.
void TextEffectEditor::say(const QString& text) {
    if (message) message(text);
}

// Each list is cleared before refilling, so calling this on every open() adds no duplicates. The
// minute and second lists hold 0..59 in order, so an item's index is its value: index 5 is "05
// 分", and currentInput() reads the index directly.
void TextEffectEditor::prepareInputs() {
    names_->clear();
    names_->addItems(offeredEffectNames());
    fillCatalogue(board().table(kCatalogueTable), panel_->width(), panel_->height());
    sizes_->clear();
    for (int s = kSmallestSize; s <= kLargestSize; ++s) sizes_->addItem(QString::number(s));
    minutes_->clear();
    seconds_->clear();
    for (int i = 0; i < 60; ++i) {
        minutes_->addItem(audio::twoDigits(i) + QStringLiteral("  分"));
        seconds_->addItem(audio::twoDigits(i) + QStringLiteral("  秒"));
    }
    text_->setText(kDefaultText);
    minutes_->setCurrentIndex(0);
    seconds_->setCurrentIndex(0);
    names_->setCurrentIndex(0);
    colours_->setCurrentIndex(audio::namedColourIndex(kDefaultColour));
    // A face the system lacks still stands in the list; the font falls back.
    faces_->setCurrentIndex(faces_->findText(kDefaultFace));
    sizes_->setCurrentIndex(sizes_->findText(kDefaultSize));
    showSample();
}

// exec() blocks until the dialog closes, so handOver() sees the table as the user left it.
void TextEffectEditor::open() {
    takeAlbumEffects();
    prepareInputs();
    exec();
    handOver();
}

// Stops any preview first, so row states are reset and labels freed before the table they mirror
// is replaced.
void TextEffectEditor::takeAlbumEffects() {
    stopPreview();
    list_->clearSelection();
    copyEffects(main_.table(kEffectTable), effects());
    refreshList();
}

void TextEffectEditor::handOver() {
    stopPreview();
    // An unchanged table is not written back: the album stays unchanged.
    Table& album = main_.table(kEffectTable);
    if (!sameEffects(effects(), album)) copyEffects(effects(), album);
}

void TextEffectEditor::closeCommand() {
    stopPreview();
    closeDialog();
}

// Minute, second and effect are combo indices, -1 when nothing is selected. A colour index outside
// namedColours() leaves the colour fields as TextEffectInput initialises them. No face gives an
// empty font, and no size or an unparseable one gives -1.
TextEffectInput TextEffectEditor::currentInput() const {
    TextEffectInput in;
    in.text = text_->text();
    in.minute = minutes_->currentIndex();
    in.second = seconds_->currentIndex();
    in.effect = names_->currentIndex();
    const int colour = colours_->currentIndex();
    if (colour >= 0 && colour < int(audio::namedColours().size())) {
        in.colourName = audio::namedColours()[size_t(colour)].name;
        in.colourNumber = audio::namedColours()[size_t(colour)].number;
    }
    in.font = faces_->currentIndex() >= 0 ? faces_->currentText() : QString();
    in.size = sizes_->currentIndex() >= 0 ? numberOr(sizes_->currentText(), -1) : -1;
    in.bold = bold_->isChecked();
    in.italic = italic_->isChecked();
    in.underline = underline_->isChecked();
    return in;
}

// Falls back to the default face and size 10 when the input has none. The sample therefore still
// draws even when addCommand() would reject the same input for a missing font.
void TextEffectEditor::showSample() {
    const TextEffectInput in = currentInput();
    sample_->setText(in.text);
    sample_->setFont(audio::labelFont(in.font.isEmpty() ? kDefaultFace : in.font, in.size > 0 ? in.size : 10,
                                      in.bold, in.italic, in.underline));
    colourLabel(sample_, audio::colourFromNumber(in.colourNumber));
    sample_->resize(audio::labelSize(sample_->font(), in.text));
}

// Validation and the cell layout live in addTextEffect(). On failure the reason is shown and
// neither table changes.
void TextEffectEditor::addCommand() {
    QString problem;
    if (!addTextEffect(effects(), currentInput(), &problem)) {
        say(problem);
        return;
    }
    // The visible list is rebuilt from the whole effect table rather than appended to.
    refreshList();
    // The new effect is the selected one, so "单个预览" shows it at once.
    list_->clearSelection();
    list_->selectRow(effects().count() - 1);
}

void TextEffectEditor::refreshList() {
    rebuildVisibleList(effects(), visibleList());
}

// Prefers the current row when it is among the selected ones, else the first number
// selectedRowNumbers() gives. With rows {2, 5} selected, current row 5 gives 5 and current row 7
// gives 2. With nothing selected the result is -1.
int TextEffectEditor::selectedRow() const {
    const std::vector<int> rows = list_->selectedRowNumbers();
    if (rows.empty()) return -1;
    const int current = list_->currentIndex().row();
    return std::find(rows.begin(), rows.end(), current) != rows.end() ? current : rows.front();
}

void TextEffectEditor::deleteCommand() {
    std::vector<int> rows = list_->selectedRowNumbers();
    if (rows.empty()) {
        say(QStringLiteral("没有选中已添加的特效！"));
        return;
    }
    list_->clearSelection();
    // Rows are taken from the back of the list. With ascending numbers such as {1, 3}, row 3 goes
    // before row 1, so the first removal does not shift the second. Each table is bounds-checked
    // on its own.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        if (*r < visibleList().count()) visibleList().deleteRow(*r);
        if (*r < effects().count()) effects().deleteRow(*r);
    }
}

void TextEffectEditor::deleteAllCommand() {
    list_->clearSelection();
    effects().clear();
    visibleList().clear();
}

void TextEffectEditor::reorder(const std::vector<int>& order) {
    // A drop during a preview is ignored, since labels_ and places_ are indexed by table row. An
    // order that is not a permutation of the row count is ignored too.
    if (previewing() || !panels::isPermutation(order, effects().count())) return;
    panels::applyOrder(effects(), order);
    refreshList();
}

// A single preview needs a selected row, which is stored in previewRow_ for startPreview() to
// read.
void TextEffectEditor::previewSelectedCommand() {
    if (effects().count() == 0) {
        say(QStringLiteral("没有添加文字特效!"));
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        say(QStringLiteral("没有选中已添加的特效！"));
        return;
    }
    previewRow_ = row;
    startPreview(kSingle);
}

void TextEffectEditor::previewAllCommand() {
    if (effects().count() == 0) {
        say(QStringLiteral("没有添加文字特效!"));
        return;
    }
    startPreview(kAll);
}

bool TextEffectEditor::previewing() const { return timer_->isActive(); }

// stopPreview() sets previewRow_ to -1, so the row is saved before the reset and put back after
// it.
void TextEffectEditor::startPreview(const QString& mode) {
    const int row = previewRow_;
    stopPreview();
    previewRow_ = row;
    // One effect is shown from its own start, not after the time before it.
    if (mode == kSingle && row >= 0 && row < effects().count())
        board().setNumber(kTicks, std::max(0LL, previewTicksAt(effects().cell(row, column::kStart)) - 1));
    board().setText(kMode, mode);
    board().setText(kAnyMoved, QStringLiteral("0"));
    sample_->hide();
    createPreviewLabels();
    // For kAll every row is awaited. For kSingle, PreviewRun marks every other row done, so only
    // previewRow_ is awaited.
    run_ = PreviewRun(effects().count(), mode == kAll ? -1 : previewRow_);
    // A row with a motion code of no motion never starts; the run does not
    // wait for it.
    for (int r = 0; r < effects().count(); ++r)
        if (motionFromCode(effects().cell(r, column::kMotion)) == Motion::None) run_.finished(r);
    setEditing(false);
    timer_->start();
}

// Creates one hidden label per table row in row order, so labels_[r] and places_[r] belong to row
// r. The cell texts "cuti", "xieti" and "xiahuaxian" switch bold, italic and underline on, and an
// unparseable size falls back to 10.
void TextEffectEditor::createPreviewLabels() {
    const Table& table = effects();
    for (int r = 0; r < table.count(); ++r) {
        auto* label = new QLabel(table.cell(r, column::kText), panel_);
        label->setObjectName(QStringLiteral("Label_%1").arg(r));
        label->setTextFormat(Qt::PlainText);
        label->setFont(audio::labelFont(table.cell(r, column::kFont), numberOr(table.cell(r, column::kSize), 10),
                                        table.cell(r, column::kBold) == QLatin1String("cuti"),
                                        table.cell(r, column::kItalic) == QLatin1String("xieti"),
                                        table.cell(r, column::kUnderline) == QLatin1String("xiahuaxian")));
        long long number = 0xFFFFFF;
        parseDecimal(table.cell(r, column::kColourNumber), &number);
        colourLabel(label, audio::colourFromNumber(number));
        label->setGeometry(QRect(QPoint(0, 0), audio::labelSize(label->font(), label->text())));
        label->hide();
        // raise() lifts each label above its siblings on the panel, so later rows draw over
        // earlier ones.
        label->raise();
        labels_.push_back(label);
        places_.push_back(QPointF(0, 0));
    }
    // kCreated tells stopPreview() that there are labels to free.
    board().setText(kCreated, QStringLiteral("chuangjian"));
}

// Deletes the labels and clears their positions together, so labels_ and places_ keep equal
// lengths.
void TextEffectEditor::freePreviewLabels() {
    for (QLabel* l : labels_) delete l;
    labels_.clear();
    places_.clear();
    board().setText(kCreated, QStringLiteral("wu"));
}

void TextEffectEditor::setEditing(bool editing) {
    for (QWidget* w : editingControls_) w->setEnabled(editing);
}

// Works with no preview running too: it then only resets the tick count, clock and row states and
// re-enables editing. Only state cells that differ from kWaiting are written, and labels are freed
// only when kCreated says they exist.
void TextEffectEditor::stopPreview() {
    timer_->stop();
    sample_->show();
    board().setText(kTicks, QStringLiteral("0"));
    board().setText(kClock, QStringLiteral("00:00"));
    Table& table = effects();
    for (int r = 0; r < table.count(); ++r)
        if (table.cell(r, column::kState) != kWaiting) table.setCell(r, column::kState, kWaiting);
    if (board().is(kCreated, QStringLiteral("chuangjian"))) freePreviewLabels();
    previewRow_ = -1;
    setEditing(true);
}

// Each tick adds one to kTicks and turns the count into the clock text that stepEffectRow()
// receives for each row. A row steps with the panel size, the board's step (3 unless changed) and
// its own fixed x and y. stepEffectRow() writes the new position into places_[r], and the label is
// shown once its row reports started. In kSingle mode only previewRow_ steps.
void TextEffectEditor::tick() {
    if (labels_.empty()) return;  // no run
    Board& b = board();
    const int ticks = numberOr(b.text(kTicks), 0) + 1;
    b.setNumber(kTicks, ticks);
    const QString clock = previewClockText(ticks);
    b.setText(kClock, clock);
    Table& table = effects();
    MotionSpace space;
    space.step = numberOr(b.text(kStep), 3);
    space.panel = QSizeF(panel_->size());
    auto stepRow = [&](int r) {
        // Skips a row without a label, for example when previewRow_ is -1.
        if (r < 0 || r >= table.count() || r >= int(labels_.size())) return;
        QLabel* label = labels_[size_t(r)];
        space.label = QSizeF(label->size());
        space.fixed = QPointF(numberOr(table.cell(r, column::kX), 0), numberOr(table.cell(r, column::kY), 0));
        const EffectStep s = stepEffectRow(table, r, clock, space, &places_[size_t(r)]);
        if (s.started) label->show();
        if (s.finished) run_.finished(r);
        label->move(places_[size_t(r)].toPoint());
    };
    if (b.is(kMode, kAll)) {
        for (int r = 0; r < table.count(); ++r) stepRow(r);
    } else {
        stepRow(previewRow_);
    }
    // The run ends once something has moved and everything waits again.
    int waiting = 0;
    // kAnyMoved becomes "1" the first time any row is seen in the moving state. kWaitingCount
    // records how many rows are waiting after this tick.
    for (int r = 0; r < table.count(); ++r) {
        if (b.is(kAnyMoved, QStringLiteral("0")) && table.cell(r, column::kState) == kMoving)
            b.setText(kAnyMoved, QStringLiteral("1"));
        if (table.cell(r, column::kState) == kWaiting) ++waiting;
    }
    b.setNumber(kWaitingCount, waiting);
    // Over once every effect of the run has crossed the panel, also those
    // that start after an earlier one has finished.
    if (run_.over()) stopPreview();
}

}  // namespace kvm::effects
