/*
 * Builds a fixed-layout dialog that edits one lyric row's look: colour, face, size, bold, italic,
 * underline and placement. Every control hands its choice to a setter that changes look_ and then
 * calls showLook. showLook sets all the controls from look_ while updating_ is raised and repaints
 * the sample panel. The panel reads its label through a callback each time it paints, so it always
 * shows the current look_ and sampleColour_. load must run before exec so that row_ names the row,
 * and confirm writes look_ back into that row only if the row still exists.
 */
#include "lyrics/lyric_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "album/named_colours.h"

namespace kvm::audio {

namespace {

const QString kSampleText = QStringLiteral("此处歌词内容");
const QString kLyricTable = QStringLiteral("ListView_daoru_LRC");

// The grey reference panel with the sample line on it.
class SamplePanel : public QWidget {
public:
    // The label callback runs on every paint, so the panel keeps no copy of the look; its fixed
    // size is the same size sampleLabel lays the text out in.
    SamplePanel(std::function<LyricLabel()> label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {
        setObjectName(QStringLiteral("Panel_LRC"));
        setFixedSize(kLookPanelWidth, kLookPanelHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        paintLyricLabel(p, label_());
    }

private:
    std::function<LyricLabel()> label_;
};

// Makes a child button at a fixed place with the given object name; the constructor connects its
// clicked signal.
QPushButton* defaultButton(QWidget* parent, QRect where, const char* name) {
    auto* b = new QPushButton(QStringLiteral("默认"), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(where);
    return b;
}

// The QPainter is a temporary, so its painting ends at the semicolon and the outline is in the
// pixmap before the icon is made from it.
QIcon swatch(long long number) {
    QPixmap p(16, 12);
    p.fill(colourFromNumber(number));
    QPainter(&p).drawRect(0, 0, 15, 11);
    return QIcon(p);
}

}  // namespace

LyricSettingsDialog::LyricSettingsDialog(Board& main, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm16"), QStringLiteral("歌词设置"), QSize(840, 440), parent), main_(main) {
    // The lambda captures this; look_ already holds its default values here because members are
    // initialised before the constructor body runs.
    sample_ = new SamplePanel([this] { return sampleLabel(); }, this);
    sample_->move(20, 50);

    QGroupBox* colourGroup = new QGroupBox(QStringLiteral("歌词颜色"), this);
    colourGroup->setGeometry(550, 46, 270, 62);
    colours_ = new QComboBox(colourGroup);
    colours_->setObjectName(QStringLiteral("suiColorBox_texiao_name"));
    colours_->setGeometry(10, 24, 170, 26);
    // Items are added in namedColours() order, so a combo index is the same as an index into
    // namedColours(); setColour and namedColourIndex rely on this.
    for (const NamedColour& c : namedColours()) colours_->addItem(swatch(c.number), c.shown, c.name);
    QPushButton* colourDefault = defaultButton(colourGroup, QRect(190, 24, 68, 26), "suiButton_moren_yanse");

    QGroupBox* faceGroup = new QGroupBox(QStringLiteral("歌词字体"), this);
    faceGroup->setGeometry(550, 114, 270, 62);
    faces_ = new QComboBox(faceGroup);
    faces_->setObjectName(QStringLiteral("suiFontComboBox_texiao_name"));
    faces_->setGeometry(10, 24, 170, 26);
    // The program's own face names come first: they are what lyrics store.
    QStringList faces = {QStringLiteral("黑体"), QStringLiteral("宋体"), QStringLiteral("微软雅黑")};
    // Installed families are appended after the three program faces and duplicates are skipped, so
    // those three always stay at indices 0 to 2.
    for (const QString& family : QFontDatabase::families())
        if (!faces.contains(family)) faces << family;
    faces_->addItems(faces);
    QPushButton* faceDefault = defaultButton(faceGroup, QRect(190, 24, 68, 26), "suiButton_moren_ziti");

    QGroupBox* sizeGroup = new QGroupBox(QStringLiteral("歌词大小"), this);
    sizeGroup->setGeometry(550, 182, 270, 62);
    sizes_ = new QComboBox(sizeGroup);
    sizes_->setObjectName(QStringLiteral("suiFontSizeComboBox_texiao_name"));
    sizes_->setGeometry(10, 24, 170, 26);
    // Sizes are listed as decimal text; showLook finds them by text, so a stored size outside this
    // range leaves the box's selection as it was.
    for (int s = kLookSmallestSize; s <= kLookLargestSize; ++s) sizes_->addItem(QString::number(s));
    QPushButton* sizeDefault = defaultButton(sizeGroup, QRect(190, 24, 68, 26), "suiButton_moren_daxiao");

    QGroupBox* styleGroup = new QGroupBox(QStringLiteral("歌词字型"), this);
    styleGroup->setGeometry(550, 250, 270, 89);
    bold_ = new QCheckBox(QStringLiteral("粗体"), styleGroup);
    bold_->setObjectName(QStringLiteral("suiCheckBox_cuti"));
    bold_->setGeometry(10, 24, 80, 24);
    italic_ = new QCheckBox(QStringLiteral("斜体"), styleGroup);
    italic_->setObjectName(QStringLiteral("suiCheckBox_xieti"));
    italic_->setGeometry(95, 24, 80, 24);
    underline_ = new QCheckBox(QStringLiteral("下划线"), styleGroup);
    underline_->setObjectName(QStringLiteral("suiCheckBox_xiahuaxian"));
    underline_->setGeometry(180, 24, 80, 24);
    QPushButton* styleDefault = defaultButton(styleGroup, QRect(190, 54, 68, 26), "suiButton_moren_zixing");

    QGroupBox* placeGroup = new QGroupBox(QStringLiteral("歌词位置"), this);
    placeGroup->setGeometry(20, 348, 513, 76);
    auto* horizontalBox = new QWidget(placeGroup);
    horizontalBox->setGeometry(10, 20, 400, 26);
    auto* verticalBox = new QWidget(placeGroup);
    verticalBox->setGeometry(10, 46, 400, 26);
    const char* horizontalTexts[] = {"左边", "居中", "右边"};
    const char* verticalTexts[] = {"上面", "中间", "下面"};
    const char* horizontalNames[] = {"RadioButton_zuobian", "RadioButton_juzhong", "RadioButton_youbian"};
    const char* verticalNames[] = {"RadioButton_shangmian", "RadioButton_zhongjian", "RadioButton_xiamian"};
    // Index i matches the HorizontalPlace and VerticalPlace value cast from it in the connections
    // and in showLook; each row has its own parent widget, so the radio buttons exclude each other
    // only within their row.
    for (int i = 0; i < 3; ++i) {
        horizontal_[i] = new QRadioButton(QString::fromUtf8(horizontalTexts[i]), horizontalBox);
        horizontal_[i]->setObjectName(QLatin1String(horizontalNames[i]));
        horizontal_[i]->setGeometry(i * 110, 0, 100, 26);
        vertical_[i] = new QRadioButton(QString::fromUtf8(verticalTexts[i]), verticalBox);
        vertical_[i]->setObjectName(QLatin1String(verticalNames[i]));
        vertical_[i]->setGeometry(i * 110, 0, 100, 26);
    }
    QPushButton* placeDefault = defaultButton(placeGroup, QRect(433, 32, 68, 26), "suiButton_moren_weizhi");

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("suiButton_queding"));
    ok->setGeometry(600, 378, 90, 32);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("suiButton_quxiao"));
    cancel->setGeometry(710, 378, 90, 32);

    // currentIndexChanged also fires when showLook sets the index, so the handler checks
    // updating_; textActivated fires only on a user's choice, so the face and size handlers need
    // no check.
    connect(colours_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!updating_) setColour(i);
    });
    connect(faces_, &QComboBox::textActivated, this, [this](const QString& face) { setFace(face); });
    connect(sizes_, &QComboBox::textActivated, this, [this](const QString& size) { setSize(size.toInt()); });
    for (QCheckBox* box : {bold_, italic_, underline_}) {
        // toggled also fires on setChecked, so showLook's own changes are filtered out by
        // updating_.
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!updating_) setStyles(bold_->isChecked(), italic_->isChecked(), underline_->isChecked());
        });
    }
    for (int i = 0; i < 3; ++i) {
        // clicked fires only on a user's click; each handler keeps the other axis from look_.
        connect(horizontal_[i], &QRadioButton::clicked, this,
                [this, i] { setPlaces(static_cast<HorizontalPlace>(i), look_.vertical); });
        connect(vertical_[i], &QRadioButton::clicked, this,
                [this, i] { setPlaces(look_.horizontal, static_cast<VerticalPlace>(i)); });
    }
    // A default-constructed LyricLook is copied into each default button's lambda, so each default
    // button restores only its own group's fields.
    const LyricLook fresh;
    connect(colourDefault, &QPushButton::clicked, this, [this, fresh] { setColour(namedColourIndex(fresh.colourName)); });
    connect(faceDefault, &QPushButton::clicked, this, [this, fresh] { setFace(fresh.face); });
    connect(sizeDefault, &QPushButton::clicked, this, [this, fresh] { setSize(fresh.size); });
    connect(styleDefault, &QPushButton::clicked, this,
            [this, fresh] { setStyles(fresh.bold, fresh.italic, fresh.underline); });
    connect(placeDefault, &QPushButton::clicked, this,
            [this, fresh] { setPlaces(fresh.horizontal, fresh.vertical); });
    connect(ok, &QPushButton::clicked, this, &LyricSettingsDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Syncs the controls with the default look and sets the sample colour; if the default colour
    // name is not listed, the index is -1 and setColour changes nothing, so the sample stays
    // white.
    setColour(namedColourIndex(look_.colourName));
}

// Returns false without touching row_ or look_ when the table is missing or the row is out of
// range. For example, with 5 rows, row 5 fails.
bool LyricSettingsDialog::load(int row) {
    const Table* lyrics = main_.findTable(kLyricTable);
    if (!lyrics || row < 0 || row >= lyrics->count()) return false;
    row_ = row;
    look_ = lyricLookFromRow(lyrics->row(row));
    // A colour the box does not list leaves the box and the sample as they were.
    if (const int named = namedColourIndex(look_.colourName); named >= 0) {
        sampleColour_ = colourFromNumber(namedColours()[size_t(named)].number);
    }
    showLook();
    return true;
}

// exec runs only when load succeeds; the result is also false when the dialog is cancelled.
bool LyricSettingsDialog::edit(int row) { return load(row) && exec() == QDialog::Accepted; }

void LyricSettingsDialog::confirm() {
    // The row is checked again because the table can change while the dialog is open; if the row
    // is gone, the dialog still closes as accepted but stores nothing.
    if (row_ >= 0 && row_ < main_.table(kLyricTable).count()) {
        storeLyricLook(main_.table(kLyricTable), row_, look_);
        refreshLyricListLook(main_, row_);
    }
    accept();
}

LyricLabel LyricSettingsDialog::sampleLabel() const {
    // The text is laid out for the full panel, then its colour is replaced by sampleColour_, which
    // is changed only for listed colours.
    LyricLabel label = applyLyricLook(look_, kSampleText, QSize(kLookPanelWidth, kLookPanelHeight));
    label.colour = sampleColour_;
    return label;
}

void LyricSettingsDialog::setColour(int index) {
    // Rejects -1 from namedColourIndex for an unknown name and any other index outside the list,
    // leaving look_ unchanged.
    if (index < 0 || index >= int(namedColours().size())) return;
    look_.colourName = namedColours()[size_t(index)].name;
    look_.colourNumber = namedColours()[size_t(index)].number;
    sampleColour_ = colourFromNumber(look_.colourNumber);
    showLook();
}

void LyricSettingsDialog::setFace(const QString& face) {
    // An empty face is ignored; setSize likewise ignores zero or less, which is what toInt gives
    // for text that is not a number.
    if (face.isEmpty()) return;
    look_.face = face;
    showLook();
}

void LyricSettingsDialog::setSize(int size) {
    if (size <= 0) return;
    look_.size = size;
    showLook();
}

void LyricSettingsDialog::setStyles(bool bold, bool italic, bool underline) {
    look_.bold = bold;
    look_.italic = italic;
    look_.underline = underline;
    showLook();
}

void LyricSettingsDialog::setPlaces(HorizontalPlace horizontal, VerticalPlace vertical) {
    look_.horizontal = horizontal;
    look_.vertical = vertical;
    showLook();
}

void LyricSettingsDialog::showLook() {
    updating_ = true;
    if (const int named = namedColourIndex(look_.colourName); named >= 0) colours_->setCurrentIndex(named);
    if (const int face = faces_->findText(look_.face); face >= 0) faces_->setCurrentIndex(face);
    if (const int size = sizes_->findText(QString::number(look_.size)); size >= 0) sizes_->setCurrentIndex(size);
    bold_->setChecked(look_.bold);
    italic_->setChecked(look_.italic);
    underline_->setChecked(look_.underline);
    // The casts assume both place enums hold only the values 0 to 2.
    horizontal_[int(look_.horizontal)]->setChecked(true);
    vertical_[int(look_.vertical)]->setChecked(true);
    updating_ = false;
    sample_->update();
}

void runLyricSettings(Board& main, int currentLyric, LyricSettingsDialog& dialog,
                      const std::function<void(const QString&)>& message) {
    const Table* lyrics = main.findTable(kLyricTable);
    // Returns silently when there is no lyric table or it is empty; the message is sent only when
    // lyrics exist but the index, including a negative one, names no row, and only if a message
    // callback is given.
    if (!lyrics || lyrics->count() == 0) return;
    if (currentLyric < 0 || currentLyric >= lyrics->count()) {
        if (message) message(QStringLiteral("没有选中歌词文件！"));
        return;
    }
    dialog.edit(currentLyric);
}

}  // namespace kvm::audio
