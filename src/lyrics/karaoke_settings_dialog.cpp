/*
 * Builds a fixed-layout karaoke settings dialog of six groups (sung and unsung colour, face, size,
 * styles, script), each with a "默认" button. edit loads a look into the boxes and runs the dialog
 * modally; "确定" reads the boxes back into look_ and edit copies it out, while "取消" leaves the
 * caller's look untouched. look_ keeps the loaded look, so a box left with no entry selected keeps
 * that field's loaded value.
 */
#include "lyrics/karaoke_settings_dialog.h"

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

// The size box lists 10 to 40, 31 entries; a look whose size falls outside shows no entry selected
// and keeps its size on "确定".
constexpr int kSmallestSize = 10;
constexpr int kLargestSize = 40;

// The swatch is filled with the colour, then outlined with the painter's default pen; a 15 by 11
// rectangle covers the pixmap's edge pixels.
QIcon swatch(long long number) {
    QPixmap p(16, 12);
    p.fill(colourFromNumber(number));
    QPainter(&p).drawRect(0, 0, 15, 11);
    return QIcon(p);
}

QComboBox* colourBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(10, 24, 170, 26);
    // Each entry shows its caption and holds the stored name as data, which selectEntry matches
    // first.
    for (const NamedColour& c : namedColours()) box->addItem(swatch(c.number), c.shown, c.name);
    return box;
}

QGroupBox* group(QWidget* parent, const QString& title, QRect where) {
    auto* g = new QGroupBox(title, parent);
    g->setGeometry(where);
    return g;
}

QPushButton* defaultButton(QWidget* parent, QRect where, const char* name) {
    auto* b = new QPushButton(QStringLiteral("默认"), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(where);
    return b;
}

// Selects the entry holding `text` (as its data, else as its caption); a
// text the box does not list leaves the box with no entry selected, so
// "确定" keeps what the row had.
void selectEntry(QComboBox* box, const QString& text) {
    int i = box->findData(text);
    // A caption match is the fallback, for texts such as sizes and faces whose entries carry no
    // data.
    if (i < 0) i = box->findText(text);
    // findText returning -1 clears the selection instead of leaving the previous entry.
    box->setCurrentIndex(i);
}

}  // namespace

KaraokeSettingsDialog::KaraokeSettingsDialog(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm48"), QStringLiteral("卡拉OK设置"), QSize(580, 330), parent) {
    QGroupBox* colourGroup = group(this, QStringLiteral("歌词颜色"), QRect(20, 46, 265, 62));
    colours_ = colourBox(colourGroup, "suiFontComboBox_ksc_geciyanse");
    QPushButton* colourDefault = defaultButton(colourGroup, QRect(188, 24, 68, 26), "suiButton_moren_geciyanse");

    QGroupBox* renderGroup = group(this, QStringLiteral("渲染颜色"), QRect(295, 46, 265, 62));
    renderColours_ = colourBox(renderGroup, "suiFontComboBox_ksc_xuanrangyanse");
    QPushButton* renderDefault = defaultButton(renderGroup, QRect(188, 24, 68, 26), "suiButton_moren_xuanranyanse");

    QGroupBox* faceGroup = group(this, QStringLiteral("歌词字体"), QRect(20, 114, 265, 62));
    faces_ = new QComboBox(faceGroup);
    faces_->setObjectName(QStringLiteral("suiFontComboBox_ksc_ziti"));
    faces_->setGeometry(10, 24, 170, 26);
    // The program's own face names come first: they are what rows store.
    QStringList faces = {QStringLiteral("黑体"), QStringLiteral("宋体"), QStringLiteral("微软雅黑")};
    // System families follow the three program faces, each listed once.
    for (const QString& family : QFontDatabase::families())
        if (!faces.contains(family)) faces << family;
    faces_->addItems(faces);
    QPushButton* faceDefault = defaultButton(faceGroup, QRect(188, 24, 68, 26), "suiButton_moren_ziti");

    QGroupBox* sizeGroup = group(this, QStringLiteral("歌词大小"), QRect(295, 114, 265, 62));
    sizes_ = new QComboBox(sizeGroup);
    sizes_->setObjectName(QStringLiteral("suiFontComboBox_ksc_ziti_daxiao"));
    sizes_->setGeometry(10, 24, 170, 26);
    for (int s = kSmallestSize; s <= kLargestSize; ++s) sizes_->addItem(QString::number(s));
    QPushButton* sizeDefault = defaultButton(sizeGroup, QRect(188, 24, 68, 26), "suiButton_moren_daxiao");

    QGroupBox* styleGroup = group(this, QStringLiteral("歌词字型"), QRect(20, 182, 265, 62));
    bold_ = new QCheckBox(QStringLiteral("粗体"), styleGroup);
    bold_->setObjectName(QStringLiteral("suiCheckBox_cuti"));
    bold_->setGeometry(10, 26, 56, 24);
    italic_ = new QCheckBox(QStringLiteral("斜体"), styleGroup);
    italic_->setObjectName(QStringLiteral("suiCheckBox_xieti"));
    italic_->setGeometry(66, 26, 56, 24);
    underline_ = new QCheckBox(QStringLiteral("下划线"), styleGroup);
    underline_->setObjectName(QStringLiteral("suiCheckBox_xiahuaxian"));
    underline_->setGeometry(122, 26, 66, 24);
    QPushButton* styleDefault = defaultButton(styleGroup, QRect(188, 24, 68, 26), "suiButton_moren_zixing");

    QGroupBox* scriptGroup = group(this, QStringLiteral("简体或繁体"), QRect(295, 182, 265, 62));
    simplified_ = new QRadioButton(QStringLiteral("简体文字"), scriptGroup);
    simplified_->setObjectName(QStringLiteral("RadioButton_jiantizi"));
    simplified_->setGeometry(10, 26, 85, 24);
    traditional_ = new QRadioButton(QStringLiteral("繁体文字"), scriptGroup);
    traditional_->setObjectName(QStringLiteral("RadioButton_fantizi"));
    traditional_->setGeometry(97, 26, 85, 24);
    QPushButton* scriptDefault = defaultButton(scriptGroup, QRect(188, 24, 68, 26), "suiButton_moren_jianfan");

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("suiButton_queding"));
    ok->setGeometry(360, 270, 90, 32);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("suiButton_quxiao"));
    cancel->setGeometry(470, 270, 90, 32);

    QPushButton* defaults[] = {colourDefault, renderDefault, faceDefault, sizeDefault, styleDefault, scriptDefault};
    // The array's order must match restoreDefault's case numbers: button g restores group g.
    for (int g = 0; g < 6; ++g) connect(defaults[g], &QPushButton::clicked, this, [this, g] { restoreDefault(g); });
    connect(ok, &QPushButton::clicked, this, &KaraokeSettingsDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the boxes from look_ so the dialog shows a consistent state before edit loads a row's
    // look.
    load(look_);
}

void KaraokeSettingsDialog::load(const KaraokeLook& look) {
    // Kept so readBoxes can fall back on the loaded values for boxes with nothing selected.
    look_ = look;
    selectEntry(colours_, look.colourName);
    selectEntry(renderColours_, look.renderName);
    selectEntry(faces_, look.face);
    selectEntry(sizes_, QString::number(look.size));
    bold_->setChecked(look.bold);
    italic_->setChecked(look.italic);
    underline_->setChecked(look.underline);
    (look.traditional ? traditional_ : simplified_)->setChecked(true);
}

bool KaraokeSettingsDialog::edit(KaraokeLook* look) {
    // Loading first means the boxes always show the look being edited, not what an earlier run
    // left.
    load(*look);
    if (exec() != QDialog::Accepted) return false;
    *look = look_;
    return true;
}

// Only the boxes change; look_ is updated when "确定" reads them.
void KaraokeSettingsDialog::restoreDefault(int group) {
    const KaraokeLook fresh = defaultKaraokeLook();
    switch (group) {
    case 0: selectEntry(colours_, fresh.colourName); break;
    case 1: selectEntry(renderColours_, fresh.renderName); break;
    case 2: selectEntry(faces_, fresh.face); break;
    case 3: selectEntry(sizes_, QString::number(fresh.size)); break;
    case 4:
        bold_->setChecked(fresh.bold);
        italic_->setChecked(fresh.italic);
        underline_->setChecked(fresh.underline);
        break;
    case 5: (fresh.traditional ? traditional_ : simplified_)->setChecked(true); break;
    default: break;
    }
}

void KaraokeSettingsDialog::readBoxes() {
    const auto colour = [](QComboBox* box, QString* name, long long* number) {
        // Name and number are both taken from the colour table, so they stay in step; no selection
        // or an unknown name returns early and keeps look_'s pair.
        const int i = namedColourIndex(box->currentData().toString());
        if (i < 0) return;
        *name = namedColours()[size_t(i)].name;
        *number = namedColours()[size_t(i)].number;
    };
    colour(colours_, &look_.colourName, &look_.colourNumber);
    colour(renderColours_, &look_.renderName, &look_.renderNumber);
    // An index of -1 means no entry is selected, so the loaded face stays.
    if (faces_->currentIndex() >= 0) look_.face = faces_->currentText();
    // Every listed size is a plain number from 10 to 40, so toInt reads it directly.
    if (sizes_->currentIndex() >= 0) look_.size = sizes_->currentText().toInt();
    look_.bold = bold_->isChecked();
    look_.italic = italic_->isChecked();
    look_.underline = underline_->isChecked();
    // load always checks one of the two radio buttons, so traditional is off exactly when
    // simplified is checked.
    look_.traditional = traditional_->isChecked();
}

void KaraokeSettingsDialog::confirm() {
    // The boxes are read before accept so that edit, once exec returns, copies the new values.
    readBoxes();
    accept();
}

}  // namespace kvm::audio
