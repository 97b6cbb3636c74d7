/*
 * Three modal settings dialogs that turn clicks into keyword texts on two boards: the main board
 * passed in (album length, TV system, picture quality), and each dialog's own board(), which holds
 * the crop choices, the chosen output size and format, and the cancel mark. AlbumLengthDialog
 * writes the length choice to the main board's Edit_tongbu_shezhi and registers a change handler
 * on that field that redraws its buttons, removing it in its destructor. OutputSizeDialog reads
 * quality and TV system from the main board on every fill(), so the sizes it offers follow the
 * latest choices. Callers read results back through the dialogs' accessors.
 */
#include "production/settings_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "photos/photo_import.h"
#include "production/album_plan.h"
#include "production/frame_renderer.h"
#include "production/output_sizes.h"

namespace kvm {

namespace {

// Places a group box at a fixed spot on the dialog and gives it a vertical layout, which radio()
// and the callers append to.
QGroupBox* group(QWidget* parent, const QString& title, QRect where) {
    auto* g = new QGroupBox(title, parent);
    g->setGeometry(where);
    new QVBoxLayout(g);
    return g;
}

// Relies on the layout made by group(); radio buttons sharing one group box are mutually exclusive
// by Qt's default auto-exclusivity.
QRadioButton* radio(QGroupBox* g, const QString& text) {
    auto* r = new QRadioButton(text, g);
    g->layout()->addWidget(r);
    return r;
}

}  // namespace

AlbumLengthDialog::AlbumLengthDialog(Board& main, QWidget* parent, const WorkPaths* paths)
    : SkinDialog(QStringLiteral("TForm2"), QStringLiteral("相册时长"), QSize(520, 330), parent), main_(main), paths_(paths) {
    // The own board starts on photo length, matching the radio button checked below.
    board().define(QStringLiteral("RadioButton1"), QStringLiteral("True"));
    QGroupBox* g = group(this, QStringLiteral("相册长度"), QRect(24, 52, 472, 250));
    photoLength_ = radio(g, QStringLiteral("以相片时间长度为准"));
    photoLength_->setObjectName(QStringLiteral("suiRadioButton1"));
    loopFrames_ = new QCheckBox(QStringLiteral("以画面循环播放补充帧频"), g);
    loopFrames_->setEnabled(false);
    g->layout()->addWidget(loopFrames_);
    auto* note = new QLabel(QStringLiteral("相册的长度由相片模板决定，音乐在相册结束时截止。"), g);
    note->setWordWrap(true);
    g->layout()->addWidget(note);
    musicLength_ = radio(g, QStringLiteral("以音乐时间长度为准"));
    musicLength_->setObjectName(QStringLiteral("suiRadioButton2"));
    onBeat_ = new QCheckBox(QStringLiteral("照片随节拍切换"), g);
    onBeat_->setObjectName(QStringLiteral("suiCheckBox_jiepai"));
    // Only showChoice() enables it, once a music choice is shown.
    onBeat_->setEnabled(false);
    g->layout()->addWidget(onBeat_);
    fitNote_ = new QLabel(g);
    fitNote_->setObjectName(QStringLiteral("Label_yinyue_tishi"));
    fitNote_->setWordWrap(true);
    fitNote_->setStyleSheet(QStringLiteral("color: #c04000"));
    g->layout()->addWidget(fitNote_);
    photoLength_->setChecked(true);
    connect(photoLength_, &QRadioButton::clicked, this, &AlbumLengthDialog::choosePhotoLength);
    // Picking music takes the beat box's current state, so a checked box gives the on-beat
    // keyword.
    connect(musicLength_, &QRadioButton::clicked, this, [this] { chooseMusicLength(onBeat_->isChecked()); });
    connect(onBeat_, &QCheckBox::clicked, this, [this](bool on) {
        // Under photo length the beat box changes nothing on the main board.
        if (musicLength_->isChecked()) chooseMusicLength(on);
    });
    // An album file that is opened, or all music deleted, brings its own choice.
    main_.onChange(QStringLiteral("Edit_tongbu_shezhi"), [this](const QString& choice) { showChoice(choice); });
}

// Passing an empty handler drops the callback that captures this dialog.
AlbumLengthDialog::~AlbumLengthDialog() { main_.onChange(QStringLiteral("Edit_tongbu_shezhi"), {}); }

void AlbumLengthDialog::choosePhotoLength() {
    main_.setText(QStringLiteral("Edit_tongbu_shezhi"), QStringLiteral("sui_zhaopian_tongbu"));
    loopFrames_->setChecked(false);
}

void AlbumLengthDialog::chooseMusicLength(bool onBeat) {
    // The field is written before checkFit(), which reads it through lengthFollowsMusic().
    main_.setText(QStringLiteral("Edit_tongbu_shezhi"), onBeat ? kLengthByMusicOnBeat : kLengthByMusic);
    checkFit();
}

void AlbumLengthDialog::showChoice(const QString& choice) {
    // Only the two music keywords count as music; any other text, empty included, is shown as
    // photo length.
    const bool music = choice == kLengthByMusic || choice == kLengthByMusicOnBeat;
    board().setText(QStringLiteral("RadioButton1"), music ? QStringLiteral("False") : QStringLiteral("True"));
    (music ? musicLength_ : photoLength_)->setChecked(true);
    onBeat_->setEnabled(music);
    onBeat_->setChecked(choice == kLengthByMusicOnBeat);
    // A fit note only belongs to a music choice.
    if (!music) fitNote_->clear();
}

void AlbumLengthDialog::checkFit() {
    // Cleared first so an early return leaves no stale note, and an empty note reads as a fit.
    fitNote_->clear();
    if (!paths_ || !lengthFollowsMusic(main_)) return;
    const AlbumPlan plan = planAlbum(main_, *paths_, FrameRenderer::kExtraFrames);
    // On success the plan's notice, which may be empty; otherwise its error.
    fitNote_->setText(plan.ok ? plan.notice : plan.error);
}

QString AlbumLengthDialog::fitNote() const { return fitNote_->text(); }

void AlbumLengthDialog::open() {
    const Table* music = main_.findTable(QStringLiteral("ListView_daoru_yinyue"));
    // A missing or empty music table forces photo length on both boards and unchecks both boxes.
    if (!music || music->count() == 0) {
        photoLength_->setChecked(true);
        main_.setText(QStringLiteral("Edit_tongbu_shezhi"), QStringLiteral("sui_zhaopian_tongbu"));
        board().setText(QStringLiteral("RadioButton1"), QStringLiteral("True"));
        loopFrames_->setChecked(false);
        onBeat_->setChecked(false);
    } else {
        // The photos may have changed since the choice was made.
        checkFit();
    }
    // Blocks until the dialog closes.
    exec();
}

// Reads the dialog's own board, not the radio button.
bool AlbumLengthDialog::photoLengthChecked() const { return board().is(QStringLiteral("RadioButton1"), QStringLiteral("True")); }

OtherSettingsDialog::OtherSettingsDialog(Board& main, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm17"), QStringLiteral("其它设置"), QSize(560, 450), parent), main_(main) {
    // Own-board defaults that match the boxes checked further down.
    board().define(photos::kLandscapeFullScreenField, QStringLiteral("True"));
    board().define(photos::kPortraitZoomedField, QStringLiteral("True"));
    board().define(photos::kBySubjectField, QStringLiteral("True"));

    QGroupBox* tv = group(this, QStringLiteral("电视制式"), QRect(20, 50, 250, 100));
    QRadioButton* pal = radio(tv, QStringLiteral("PAL制式"));
    QRadioButton* ntsc = radio(tv, QStringLiteral("NTSC制式"));
    QGroupBox* quality = group(this, QStringLiteral("画面质量"), QRect(290, 50, 250, 100));
    QRadioButton* normal = radio(quality, QStringLiteral("一般画质"));
    QRadioButton* high = radio(quality, QStringLiteral("高清画质"));
    QGroupBox* landscape = group(this, QStringLiteral("横照片剪裁"), QRect(20, 160, 520, 90));
    QRadioButton* fullScreen = radio(landscape, QStringLiteral("横照片剪裁成全屏效果"));
    QRadioButton* landscapeDefault = radio(landscape, QStringLiteral("横照片剪裁成模板特效默认效果"));
    QGroupBox* portrait = group(this, QStringLiteral("竖照片剪裁"), QRect(20, 260, 520, 90));
    QRadioButton* zoomed = radio(portrait, QStringLiteral("竖照片剪裁成局部放大效果"));
    QRadioButton* portraitDefault = radio(portrait, QStringLiteral("竖照片使用模板特效默认效果"));
    // Where the slot's part of the photo lies, for every slot; the two
    // choices above decide only how large whole-frame pictures are.
    QGroupBox* place = group(this, QStringLiteral("剪裁位置"), QRect(20, 360, 520, 60));
    auto* bySubject = new QCheckBox(QStringLiteral("按人脸和主体剪裁"), place);
    bySubject->setObjectName(photos::kBySubjectField);
    place->layout()->addWidget(bySubject);
    bySubject->setChecked(true);
    // toggled, unlike clicked, also fires on the setChecked below; since setChecked emits only on
    // a real change, the round trip to the board ends.
    connect(bySubject, &QCheckBox::toggled, this, [this](bool on) {
        board().setText(photos::kBySubjectField, on ? QStringLiteral("True") : QStringLiteral("False"));
    });
    // An album file that is opened brings its own choice.
    board().onChange(photos::kBySubjectField, [bySubject](const QString& text) {
        // Any text but "False", including an empty one, checks the box.
        bySubject->setChecked(text != QLatin1String("False"));
    });
    // The buttons start on these defaults; the main board is written only when one is clicked.
    pal->setChecked(true);
    high->setChecked(true);
    fullScreen->setChecked(true);
    zoomed->setChecked(true);

    // Takes the board so each connection writes either the main board (TV system, quality) or this
    // dialog's own board (crops).
    auto set = [this](Board& b, const QString& field, const QString& value) { b.setText(field, value); };
    connect(pal, &QRadioButton::clicked, this, [=, this] { set(main_, QStringLiteral("Edit_VCDSVCDDVD_zhishi"), QStringLiteral("PAL")); });
    connect(ntsc, &QRadioButton::clicked, this, [=, this] { set(main_, QStringLiteral("Edit_VCDSVCDDVD_zhishi"), QStringLiteral("NTSC")); });
    connect(normal, &QRadioButton::clicked, this, [=, this] { set(main_, QStringLiteral("Edit_huanmian_zhiliang"), QStringLiteral("yiban_huazhi")); });
    connect(high, &QRadioButton::clicked, this, [=, this] { set(main_, QStringLiteral("Edit_huanmian_zhiliang"), QStringLiteral("gaoqing_huazhi")); });
    connect(fullScreen, &QRadioButton::clicked, this, [=, this] { set(board(), photos::kLandscapeFullScreenField, QStringLiteral("True")); });
    connect(landscapeDefault, &QRadioButton::clicked, this, [=, this] { set(board(), photos::kLandscapeFullScreenField, QStringLiteral("False")); });
    connect(zoomed, &QRadioButton::clicked, this, [=, this] { set(board(), photos::kPortraitZoomedField, QStringLiteral("True")); });
    connect(portraitDefault, &QRadioButton::clicked, this, [=, this] { set(board(), photos::kPortraitZoomedField, QStringLiteral("False")); });
}

OutputSizeDialog::OutputSizeDialog(const Board& main, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm39"), QStringLiteral("输出相册尺寸"), QSize(660, 290), parent), main_(main) {
    auto* kindLabel = new QLabel(QStringLiteral("输出电子相册类型"), this);
    kindLabel->setGeometry(30, 62, 130, 24);
    kindText_ = new QLineEdit(this);
    kindText_->setObjectName(QStringLiteral("suiEdit_shuchu_leixing"));
    kindText_->setReadOnly(true);
    kindText_->setGeometry(170, 62, 150, 24);
    auto* sizeLabel = new QLabel(QStringLiteral("当前输出相册尺寸"), this);
    sizeLabel->setGeometry(30, 102, 130, 24);
    sizeText_ = new QLineEdit(this);
    sizeText_->setObjectName(QStringLiteral("suiEdit_shuchu_chicun"));
    sizeText_->setReadOnly(true);
    sizeText_->setGeometry(170, 102, 150, 24);
    sizes_ = new QComboBox(this);
    sizes_->setGeometry(340, 102, 160, 24);
    auto* reset = new QPushButton(QStringLiteral("默认"), this);
    reset->setGeometry(510, 102, 70, 24);
    capNote_ = new QLabel(this);
    capNote_->setObjectName(QStringLiteral("Label_huazhi_xianzhi"));
    capNote_->setGeometry(30, 142, 600, 24);
    capNote_->setStyleSheet(QStringLiteral("color: #c04000"));
    // Hidden until fill() has a note to show.
    capNote_->hide();
    formats_ = new QComboBox(this);
    formats_->addItems(imageSequenceFormats());
    formats_->setGeometry(340, 62, 160, 24);
    auto* start = new QPushButton(QStringLiteral("开始制作"), this);
    start->setObjectName(QStringLiteral("Button_kaishizhizuo"));
    // Centred on the 660-pixel width: 330 − 60 = 270.
    start->setGeometry(660 / 2 - 60, 200, 120, 32);
    start->setDefault(true);
    // activated fires only on a user pick, not on the setCurrentIndex inside selectSize(), so
    // selecting does not loop.
    connect(sizes_, qOverload<int>(&QComboBox::activated), this, &OutputSizeDialog::selectSize);
    // Goes back to the default index of the last fill().
    connect(reset, &QPushButton::clicked, this, [this] { selectSize(defaultIndex_); });
    connect(formats_, &QComboBox::textActivated, this, &OutputSizeDialog::selectFormat);
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
}

bool OutputSizeDialog::ask(const QString& kind) {
    fill(kind);
    exec();
    // The result comes from the cancel mark set by closeCommand(), not from exec()'s return value.
    return !board().is(QStringLiteral("Edit_quxiao"), QStringLiteral("quxiao"));
}

void OutputSizeDialog::fill(const QString& kind) {
    kind_ = kind;
    // Read from the main board at each fill, so a change made in 其它设置 applies the next time.
    const QString quality = main_.text(QStringLiteral("Edit_huanmian_zhiliang"));
    const QualitySizes s = outputSizesFor(kind, quality, main_.text(QStringLiteral("Edit_VCDSVCDDVD_zhishi")));
    defaultIndex_ = s.sizes.defaultIndex;
    sizes_->clear();
    for (size_t i = 0; i < s.sizes.sizes.size(); ++i)
        sizes_->addItem(outputSizeItemText(kind, s.sizes.sizes[i], s.discFirst && i == 0), s.sizes.sizes[i]);
    const QString note = qualityCapNote(s, quality);
    capNote_->setText(note);
    // The note line shows only when the limit leaves something to say.
    capNote_->setVisible(!note.isEmpty());
    const bool sequence = kind == QLatin1String("XLTP");
    // Set before selectSize(), which for "XLTP" replaces it with "JPG", so an image sequence
    // leaves fill() showing JPG.
    board().setText(QStringLiteral("suiEdit_shuchu_leixing"), kind);
    kindText_->setText(kind);
    // With an empty list this does nothing and the board keeps the width and height it had.
    selectSize(defaultIndex_);
    formats_->setVisible(sequence);
    setFixedSize(sequence ? 730 : 660, 290);
    // Clears the cancel mark so an earlier close does not make this ask() return false.
    board().setText(QStringLiteral("Edit_quxiao"), QString());
}

QStringList OutputSizeDialog::offeredSizes() const {
    QStringList items;
    for (int i = 0; i < sizes_->count(); ++i) items << sizes_->itemText(i);
    return items;
}

QString OutputSizeDialog::capNote() const { return capNote_->text(); }

void OutputSizeDialog::selectSize(int index) {
    // Ignores out-of-range indices, including −1 from an empty list.
    if (index < 0 || index >= sizes_->count()) return;
    sizes_->setCurrentIndex(index);
    const QSize size = sizes_->itemData(index).toSize();
    sizeText_->setText(sizes_->itemText(index));
    // The size is kept on the own board as text and as two numbers; chosenSize() reads the numbers
    // back.
    board().setText(QStringLiteral("suiEdit_shuchu_chicun"), sizes_->itemText(index));
    board().setNumber(QStringLiteral("Edit_chicun_width"), size.width());
    board().setNumber(QStringLiteral("Edit_chicun_height"), size.height());
    // A new size puts an image sequence back to JPG pictures.
    if (kind_ == QLatin1String("XLTP")) selectFormat(QStringLiteral("JPG"));
}

void OutputSizeDialog::selectFormat(const QString& format) {
    // If the format is not in the list the combo keeps its selection, yet the kind text and board
    // still take the format.
    formats_->setCurrentText(format);
    kindText_->setText(format);
    board().setText(QStringLiteral("suiEdit_shuchu_leixing"), format);
}

// Missing or non-numeric fields give 0.
QSize OutputSizeDialog::chosenSize() const {
    return QSize(board().text(QStringLiteral("Edit_chicun_width")).toInt(),
                 board().text(QStringLiteral("Edit_chicun_height")).toInt());
}

// For kinds other than image sequences this is the kind that fill() wrote.
QString OutputSizeDialog::chosenFormat() const { return board().text(QStringLiteral("suiEdit_shuchu_leixing")); }

void OutputSizeDialog::closeCommand() {
    // Set before closing so ask() returns false.
    board().setText(QStringLiteral("Edit_quxiao"), QStringLiteral("quxiao"));
    closeDialog();
}

}  // namespace kvm
