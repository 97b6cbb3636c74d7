/*
 * Runs the picture-effect editor dialog. It copies the main window's effect table into its own
 * board table and lets the user add, delete, reorder and preview rows. After the modal run it
 * writes the table back, but only if it changed. The board keys defined in the constructor hold
 * the preview state. A preview start creates one hidden label per table row on the black panel;
 * the timer then calls tick(), which advances the clock text, steps rows through stepRow, shows
 * their frames and stops once run_ reports the run over. Editing controls stay disabled while a
 * preview runs.
 */
#include "effects/picture_effect_editor.h"

#include <QComboBox>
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
#include "panels/row_drag_list.h"
#include "album/row_reorder.h"
#include "effects/text_motion.h"
#include "ui/table_model.h"

namespace kvm::effects::picture {

namespace {

// Board keys for the editor's preview state. Their values are compared as text: kMode holds
// kSingle or kAll, and kCreated switches between the two literals written by createPreviewImages()
// and stopPreview().
const QString kTicks = QStringLiteral("Edit_wenzi_num");
const QString kMode = QStringLiteral("Edit_yulanfangshi");
const QString kCreated = QStringLiteral("Edit_chuangjian");
const QString kAnyStarted = QStringLiteral("Edit_jiance_zhuangtai_qidongleijia");
const QString kWaitingRows = QStringLiteral("Edit_jiance_zhuangtai");
const QString kClock = QStringLiteral("Edit_shijian");
const QString kSingle = QStringLiteral("dangeyulan");
const QString kAll = QStringLiteral("quanbuyulan");

// Button captions in the order the constructor lays out the buttons; button() finds a button by
// exactly this text.
const char* const kAddCaption = "添加特效";
const char* const kPreviewOneCaption = "单个预览";
const char* const kPreviewAllCaption = "全部预览";
const char* const kStopCaption = "停止预览";
const char* const kDeleteCaption = "删除特效";
const char* const kDeleteAllCaption = "全部删除";
const char* const kBackCaption = "返     回";

// The minute and second combo items read like "07  分", so the first two characters give the
// number, here 7; text that does not parse gives -1, which pictureEffectProblem() rejects.
int leadingNumber(const QString& entry) {
    bool ok = false;
    const int n = entry.left(2).toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

PictureEffectEditor::PictureEffectEditor(Board& main, const WorkPaths& paths, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm4"), QStringLiteral("画面特效"), QSize(820, 480), parent),
      main_(main),
      paths_(paths) {
    // Each key gets its starting value before any preview can run, since tick() and stopPreview()
    // read and write these keys.
    Board& b = board();
    b.define(kTicks, QStringLiteral("0"));
    b.define(kMode, QString());
    b.define(kCreated, QStringLiteral("wu"));
    b.define(kAnyStarted, QStringLiteral("0"));
    b.define(kWaitingRows, QStringLiteral("0"));
    b.define(kClock, QStringLiteral("00:00"));
    effects().captions = effectTableCaptions();
    b.table(kShadowTable).captions = effectTableCaptions();
    visibleList().captions = visibleListCaptions();

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel_LRC"));
    panel_->setGeometry(16, 46, kPreviewWidth, kPreviewHeight);
    panel_->setAutoFillBackground(true);
    QPalette black = panel_->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel_->setPalette(black);

    auto* clockCaption = new QLabel(QStringLiteral("预览时间:"), this);
    clockCaption->setGeometry(16, 346, 70, 24);
    clock_ = new QLineEdit(QStringLiteral("00:00"), this);
    clock_->setObjectName(kClock);
    clock_->setReadOnly(true);
    clock_->setGeometry(88, 346, 70, 24);
    // The read-only clock line follows the board key, so every setText on kClock by tick() or
    // stopPreview() shows at once.
    b.onChange(kClock, [this](const QString& text) { clock_->setText(text); });

    list_ = new panels::RowDragList(visibleList(), 4, this);
    list_->setObjectName(kVisibleList);
    list_->setModel(new TableModel(visibleList(), list_));
    list_->setGeometry(542, 46, 262, kPreviewHeight);
    // A drag-and-drop in the list hands over the new row order; reorder() ignores it while a
    // preview runs.
    list_->onDrop = [this](const std::vector<int>& order) { reorder(order); };
    list_->horizontalHeader()->setDefaultSectionSize(52);

    auto* timeCaption = new QLabel(QStringLiteral("特效出现时间:"), this);
    timeCaption->setGeometry(16, 384, 96, 26);
    minutes_ = new QComboBox(this);
    minutes_->setObjectName(QStringLiteral("suiComboBox_fen"));
    minutes_->setGeometry(112, 384, 80, 26);
    seconds_ = new QComboBox(this);
    seconds_->setObjectName(QStringLiteral("suiComboBox_miao"));
    seconds_->setGeometry(198, 384, 80, 26);
    auto* nameCaption = new QLabel(QStringLiteral("画面特效:"), this);
    nameCaption->setGeometry(300, 384, 70, 26);
    names_ = new QComboBox(this);
    names_->setObjectName(QStringLiteral("suiComboBox_texiao_name"));
    names_->setGeometry(372, 384, 150, 26);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("Label_texiao_shuoming"));
    description_->setGeometry(530, 384, 276, 26);
    // QStringList::value gives an empty string for an index outside the list, so the description
    // goes blank when the combo is cleared (index -1).
    connect(names_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        description_->setText(effectDescriptions().value(index));
    });

    const char* captions[] = {kAddCaption,    kPreviewOneCaption, kPreviewAllCaption, kStopCaption,
                              kDeleteCaption, kDeleteAllCaption,  kBackCaption};
    const std::function<void()> commands[] = {
        [this] { addCommand(); },    [this] { previewSelectedCommand(); }, [this] { previewAllCommand(); },
        [this] { stopPreview(); },   [this] { deleteCommand(); },          [this] { deleteAllCommand(); },
        [this] { closeCommand(); }};
    for (int i = 0; i < 7; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(captions[i]), this);
        button->setGeometry(16 + i * 114, 428, 104, 30);
        // Each command is copied into its own lambda because the commands array is local and is
        // gone once the constructor returns.
        const std::function<void()> run = commands[i];
        connect(button, &QPushButton::clicked, this, [run] { run(); });
        // Index 3 is the stop button and 6 the back button; they stay enabled during a preview so
        // it can still be stopped or the dialog closed, while all other buttons and inputs are
        // disabled by setEditing(false).
        if (i != 3 && i != 6) editingControls_.push_back(button);
    }
    editingControls_.push_back(minutes_);
    editingControls_.push_back(seconds_);
    editingControls_.push_back(names_);
    editingControls_.push_back(list_);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &PictureEffectEditor::tick);
}

PictureEffectEditor::~PictureEffectEditor() {
    timer_->stop();
    freePreviewImages();
}

// exec() blocks until the dialog closes, so handOver() sees the table as the user left it.
void PictureEffectEditor::open() {
    takeAlbumEffects();
    prepareInputs();
    exec();
    handOver();
}

void PictureEffectEditor::takeAlbumEffects() {
    stopPreview();
    list_->clearSelection();
    // The copy marks every row as waiting, so rows left running in the main table start fresh
    // here.
    copyEffects(main_.table(kEffectTable), effects());
    rebuildVisibleList(effects(), visibleList());
}

void PictureEffectEditor::prepareInputs() {
    minutes_->clear();
    seconds_->clear();
    for (int i = 0; i < 60; ++i) {
        minutes_->addItem(audio::twoDigits(i) + QStringLiteral("  分"));
        seconds_->addItem(audio::twoDigits(i) + QStringLiteral("  秒"));
    }
    names_->clear();
    names_->addItems(offeredEffectNames(paths_));
    // Descriptions are matched to names by index, so both lists must keep the same order.
    for (int i = 0; i < names_->count(); ++i) names_->setItemData(i, effectDescriptions().value(i), Qt::ToolTipRole);
    // With no names offered, the time combos are left unselected, so addCommand() passes -1 and
    // the add is refused with a message.
    if (names_->count() > 0) {
        minutes_->setCurrentIndex(0);
        seconds_->setCurrentIndex(0);
        names_->setCurrentIndex(0);
    } else {
        minutes_->setCurrentIndex(-1);
        seconds_->setCurrentIndex(-1);
    }
    // The list model is refreshed after the tables were refilled by takeAlbumEffects().
    setEditing(true);
    refreshList();
}

void PictureEffectEditor::handOver() {
    stopPreview();
    Table& mine = main_.table(kEffectTable);
    // If the main table has no captions yet, it gets the standard ones before any rows are copied
    // in.
    if (mine.captions.isEmpty()) mine.captions = effectTableCaptions();
    // An unchanged table is not written back: the album stays unchanged.
    if (!sameEffects(effects(), mine)) copyEffects(effects(), mine);
}

// Returns the first button whose text matches exactly, or null.
QPushButton* PictureEffectEditor::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Without a message handler set, messages are dropped.
void PictureEffectEditor::say(const QString& text) {
    if (message) message(text);
}

void PictureEffectEditor::addCommand() {
    PictureEffectInput input;
    // The input is built so that pictureEffectProblem() reports the first missing choice in the
    // order name list, minute, second, effect.
    input.namesOffered = names_->count() > 0;
    input.minute = minutes_->currentIndex() < 0 ? -1 : leadingNumber(minutes_->currentText());
    input.second = seconds_->currentIndex() < 0 ? -1 : leadingNumber(seconds_->currentText());
    input.effect = names_->currentIndex();
    QString problem;
    if (!addPictureEffect(effects(), input, &problem)) {
        say(problem);
        return;
    }
    // The appended row is the last table row, so its visible row gets number count and matches it
    // cell for cell.
    visibleList().addRow(visibleRow(effects(), effects().count() - 1));
    refreshList();
    names_->setCurrentIndex(0);
    // The new effect is the selected one, so "单个预览" shows it at once.
    selectRows({effects().count() - 1});
}

void PictureEffectEditor::deleteCommand() {
    // The selected row numbers are read before the selection is cleared; deleteRows() sorts them,
    // drops duplicates and renumbers the list.
    const std::vector<int> rows = list_->selectedRowNumbers();
    if (rows.empty()) {
        say(QStringLiteral("没有选中已添加的特效！"));
        return;
    }
    list_->clearSelection();
    deleteRows(effects(), visibleList(), rows);
    refreshList();
}

void PictureEffectEditor::deleteAllCommand() {
    list_->clearSelection();
    // Both tables are emptied together so that visible row i keeps standing for table row i.
    effects().clear();
    visibleList().clear();
    refreshList();
}

void PictureEffectEditor::previewSelectedCommand() {
    if (visibleList().count() == 0) {
        say(QStringLiteral("没有添加画面特效!"));
        return;
    }
    const std::vector<int> rows = list_->selectedRowNumbers();
    if (rows.empty()) {
        say(QStringLiteral("没有选中已添加的特效！"));
        return;
    }
    // Only the first returned row is previewed when several are selected.
    previewRow_ = rows.front();
    startPreview(kSingle);
}

void PictureEffectEditor::previewAllCommand() {
    if (visibleList().count() == 0) {
        say(QStringLiteral("没有添加画面特效!"));
        return;
    }
    startPreview(kAll);
}

void PictureEffectEditor::startPreview(const QString& mode) {
    // Any running preview is stopped first, which resets the tick count to 0 and sets every row to
    // waiting.
    stopPreview();
    // One effect is shown from its own start, not after the time before it.
    if (mode == kSingle && previewRow_ >= 0 && previewRow_ < effects().count())
        board().setNumber(kTicks, std::max(0LL, previewTicksAt(effects().cell(previewRow_, column::kStart)) - 1));
    board().setText(kMode, mode);
    board().setText(kAnyStarted, QStringLiteral("0"));
    createPreviewImages();
    // -1 asks for a run over the whole table; otherwise the run covers previewRow_ only.
    run_ = PreviewRun(effects().count(), mode == kAll ? -1 : previewRow_);
    setEditing(false);
    timer_->start();
}

// Called at every start, close and hand-over, and also from tick() when the run is over.
void PictureEffectEditor::stopPreview() {
    timer_->stop();
    board().setText(kTicks, QStringLiteral("0"));
    board().setText(kClock, QStringLiteral("00:00"));
    for (int r = 0; r < effects().count(); ++r) effects().setCell(r, column::kState, kWaiting);
    // Labels exist only between createPreviewImages() and this reset, so the key keeps them from
    // being freed twice.
    if (board().is(kCreated, QStringLiteral("chuangjian"))) {
        freePreviewImages();
        board().setText(kCreated, QStringLiteral("wu"));
    }
    setEditing(true);
}

void PictureEffectEditor::closeCommand() {
    stopPreview();
    closeDialog();
}

bool PictureEffectEditor::previewing() const { return timer_->isActive(); }

QString PictureEffectEditor::clockText() const { return board().text(kClock); }

// Gives null for any row outside the labels created for the current preview.
QLabel* PictureEffectEditor::previewImage(int row) const {
    return row >= 0 && row < int(images_.size()) ? images_[size_t(row)] : nullptr;
}

void PictureEffectEditor::createPreviewImages() {
    freePreviewImages();
    // One frame counter per table row, all 0; stepRow() sets a row's counter to 0 again when it
    // starts or ends.
    counters_.assign(size_t(effects().count()), 0);
    for (int r = 0; r < effects().count(); ++r) {
        auto* image = new QLabel(panel_);
        image->setObjectName(QStringLiteral("Imagem_%1").arg(r));
        // Each label covers the whole panel until a frame sets its geometry to the frame's area.
        // Later rows are raised above earlier ones.
        image->setGeometry(0, 0, kPreviewWidth, kPreviewHeight);
        image->setAttribute(Qt::WA_TranslucentBackground);
        image->hide();
        image->raise();
        images_.push_back(image);
    }
    board().setText(kCreated, QStringLiteral("chuangjian"));
}

void PictureEffectEditor::freePreviewImages() {
    for (QLabel* image : images_) delete image;
    images_.clear();
    counters_.clear();
}

void PictureEffectEditor::setEditing(bool editing) {
    for (QWidget* w : editingControls_) w->setEnabled(editing);
}

void PictureEffectEditor::refreshList() {
    if (auto* model = qobject_cast<TableModel*>(list_->model())) model->refresh();
    // Column 4 is the stored effect number that visibleRow() adds; it stays in the model but is
    // never shown.
    list_->setColumnHidden(4, true);
}

void PictureEffectEditor::reorder(const std::vector<int>& order) {
    if (previewing()) return;
    Table& shadow = board().table(kShadowTable);
    // The shadow copy gets every row set to waiting, then the drop order is applied to it.
    copyEffects(effects(), shadow);
    panels::applyOrder(shadow, order);
    // If the order changed the row count, the editor's table is left as it was.
    if (shadow.count() != effects().count()) return;
    effects().clear();
    // The reordered rows replace the table; the visible list is rebuilt so its numbers 1 … n
    // follow the new order.
    for (int r = 0; r < shadow.count(); ++r) effects().addRow(shadow.row(r));
    shadow.clear();
    list_->clearSelection();
    rebuildVisibleList(effects(), visibleList());
    refreshList();
}

void PictureEffectEditor::selectRows(const std::vector<int>& rows) {
    list_->clearSelection();
    QItemSelection selection;
    for (int r : rows) {
        const QModelIndex index = list_->model()->index(r, 0);
        // Row numbers without a model row are skipped.
        if (index.isValid()) selection.select(index, index);
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void PictureEffectEditor::stepRowPreview(int row) {
    // Checks the row against both the table and the labels, because labels are made once at
    // preview start.
    if (row < 0 || row >= effects().count() || row >= int(images_.size())) return;
    QLabel* image = images_[size_t(row)];
    // The counter is passed by reference, so stepRow() advances this row's entry in counters_.
    const StepResult s = stepRow(effects(), row, clockText(), counters_[size_t(row)]);
    if (s.started) image->show();
    if (s.finished) run_.finished(row);
    // frame is non-zero only while the row runs, from 1 up to its frame count; the frame file is
    // read afresh on every tick.
    if (s.frame > 0) {
        long long number = -1;
        // A missing frame leaves the previous picture; the effect still
        // runs for its frame count.
        if (parseDecimal(effects().cell(row, column::kNumber), &number) && number >= 0 && number < kEffectCount) {
            const EffectFrame f = readEffectFrame(previewFramePath(paths_, int(number), s.frame));
            if (!f.image.isNull()) {
                const QRect area = f.area();
                QImage shown = f.image;
                // Example: scale 2 with 100 x 50 stored pixels at offset (10, 20) gives an area of
                // (10, 20) with size 200 x 100. The painter is shifted by (-10, -20), so drawing
                // at the frame's offset lands at the image's origin.
                if (f.scale > 1) {
                    // Magnified the way production does it, so the preview
                    // shows the same smooth light.
                    shown = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
                    shown.fill(Qt::transparent);
                    QPainter p(&shown);
                    p.translate(-area.topLeft());
                    drawEffectFrame(p, f);
                }
                image->setPixmap(QPixmap::fromImage(shown));
                // Moving the label to the area places the frame at its PNG offset inside the
                // panel; an unscaled image is shown at its stored size.
                image->setGeometry(area);
            }
        }
    }
    // On the finishing step stepRow() gives no frame, so the label is hidden and emptied only
    // after the frame branch is skipped.
    if (s.finished) {
        image->hide();
        image->clear();
    }
}

void PictureEffectEditor::tick() {
    Board& b = board();
    // The count is raised before the clock text is made, so the first tick of a run shows the tick
    // after the starting count.
    const int ticks = b.number(kTicks) + 1;
    b.setNumber(kTicks, ticks);
    b.setText(kClock, audio::clockText(ticks));
    // A single preview steps only previewRow_, so other rows stay waiting and never start.
    if (b.is(kMode, kAll)) {
        for (int r = 0; r < effects().count(); ++r) stepRowPreview(r);
    } else {
        stepRowPreview(previewRow_);
    }
    int waiting = 0;
    bool anyRunning = false;
    // Every row that is not running counts as waiting, including rows a single preview never
    // steps.
    for (int r = 0; r < effects().count(); ++r) {
        if (effects().cell(r, column::kState) == kRunning) anyRunning = true;
        else ++waiting;
    }
    b.setNumber(kWaitingRows, waiting);
    // The started key is set once any row runs and is only reset to "0" by startPreview().
    if (anyRunning) b.setText(kAnyStarted, QStringLiteral("1"));
    // Over once every effect of the run has played, also those that start
    // after an earlier one has finished.
    if (run_.over()) stopPreview();
}

}  // namespace kvm::effects::picture
