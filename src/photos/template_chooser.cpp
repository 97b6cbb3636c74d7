/*
 * Offers a dialog of templates for the instance of one photo row, each shown as a small looping
 * animation made from that instance's own photos. fill() asks templateOffers for the list and
 * gives every fitting offer a folder under the chooser folder. Each folder holds the unwrapped
 * movie and the cut photos, and a Thumbnail with its own TemplatePlayer plays from it. The timer
 * then calls step() to advance every thumbnail and repaint its list icon. Choosing, drawing at
 * random, adding and removing go through changeTemplate or the library and report failures through
 * the message callback. clearThumbnails() stops the timer and deletes the chooser folder; it runs
 * before each refill, on finish and on destruction.
 */
#include "photos/template_chooser.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/folder_ops.h"
#include "core/work_paths.h"
#include "photos/jpeg_photo.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"
#include "templates/template_player.h"
#include "templates/user_template_folder.h"
#include "templates/user_templates.h"

namespace kvm::photos {

namespace {

// Size of every list icon and of each thumbnail player's frame, and also of the grey picture given
// to a slot that gets no photo.
const QSize kThumbnail(192, 108);
// Relative folder, resolved through WorkPaths, that holds every thumbnail file; clearThumbnails()
// deletes it whole.
const QString kChooserFolder = QStringLiteral("smxcwjj/wj_huanmoban/");

// The middle of `picture` in the proportions of `aspect`.
QImage cutTo(const QImage& picture, QSize aspect) {
    // A null picture or an empty aspect is returned unchanged, so the caller gets no cut.
    if (picture.isNull() || aspect.isEmpty()) return picture;
    // The largest rectangle of the aspect's proportions that fits the picture, centred. For
    // example, cutting a 480x360 picture to 1920x1080 gives 480x270 at offset (0, 45).
    QSize part = aspect.scaled(picture.size(), Qt::KeepAspectRatio);
    return picture.copy(QRect(QPoint((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2), part));
}

}  // namespace

// Gives one picture per template slot. The orientations list sets the count, and slotsFor maps
// each photo of the instance to a slot index, negative when the photo gets none. Each photo is
// decoded to at most longSide on its long side and then cut to its slot's proportions. The
// template table is looked up without a check, so it must exist.
std::vector<QImage> thumbnailPictures(const Board& main, int photoRow, int templateRow, int longSide) {
    const Table& photos = *main.findTable(kPhotoTable);
    const Table& templates = *main.findTable(library::kTemplateTable);
    const QStringList orientations = slotItems(templates.cell(templateRow, library::kColOrientations));
    const QStringList widths = slotItems(templates.cell(templateRow, library::kColWidths));
    const QStringList heights = slotItems(templates.cell(templateRow, library::kColHeights));
    const std::vector<int> rows = instanceRows(photos, photoRow);
    const std::vector<int> slotOf = slotsFor(photos, rows, orientations);
    // Indexed by slot, not by photo, and sized from the template's orientations whatever the
    // number of photos in the instance.
    std::vector<QImage> pictures(size_t(orientations.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int k = slotOf[i];
        // A photo that slotsFor placed in no slot is left out.
        if (k < 0) continue;
        QSize slot(widths.value(k).toInt(), heights.value(k).toInt());
        // A slot whose width or height is missing or not positive is treated as a 1920x1080 slot.
        if (slot.isEmpty()) slot = QSize(1920, 1080);
        QByteArray bytes;
        PhotoHeader header;
        QString why;
        QImage picture;
        // Decoding asks for the upright size scaled within longSide x longSide; a 4000x3000
        // upright photo at longSide 480 decodes to 480x360. A failed read, header or decode leaves
        // the picture null.
        if (readFileBytes(photos.cell(rows[i], kPath), &bytes, &why) && readJpegHeader(bytes, &header, &why))
            picture = decodeJpeg(bytes, header, header.upright.scaled(longSide, longSide, Qt::KeepAspectRatio), &why);
        if (picture.isNull()) {
            picture = QImage(slot.scaled(longSide, longSide, Qt::KeepAspectRatio), QImage::Format_RGB32);
            picture.fill(Qt::darkGray);
        }
        pictures[size_t(k)] = cutTo(picture, slot);
    }
    // Slots still empty after the loop get a dark grey picture of the icon size, so the caller can
    // save one file for every slot.
    for (QImage& p : pictures)
        if (p.isNull()) {
            p = QImage(kThumbnail, QImage::Format_RGB32);
            p.fill(Qt::darkGray);
        }
    return pictures;
}

// One playing thumbnail. templateRow is the template-table row it shows, which step() uses to find
// its list item; player is loaded from the thumbnail's folder; frame is the frame last shown.
struct TemplateChooser::Thumbnail {
    int templateRow = -1;
    std::unique_ptr<TemplatePlayer> player;
    int frame = 0;
};

// List items carry their template-table row in Qt::UserRole, and every handler below reads the row
// back from there. The note label mirrors the current item's tooltip.
TemplateChooser::TemplateChooser(Board& main, const WorkPaths& paths, DrawSource& draws, QWidget* parent)
    : QDialog(parent), main_(main), paths_(paths), draws_(draws) {
    setWindowTitle(QStringLiteral("更换模板"));
    setObjectName(QStringLiteral("TemplateChooser"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("templateList"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(kThumbnail);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setSpacing(8);
    layout->addWidget(list_);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    layout->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    all_ = new QCheckBox(QStringLiteral("显示全部模板"), this);
    buttons->addWidget(all_);
    buttons->addStretch();
    auto* add = new QPushButton(QStringLiteral("添加模板…"), this);
    auto* remove = new QPushButton(QStringLiteral("删除模板"), this);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto* random = new QPushButton(QStringLiteral("随机换一个"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(random);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Drives step() every 80 ms while thumbnails play; fill() starts it and clearThumbnails()
    // stops it.
    timer_ = new QTimer(this);
    timer_->setInterval(80);
    connect(timer_, &QTimer::timeout, this, [this] { step(); });
    // The list is rebuilt when the box is toggled, because fill() passes its state to
    // templateOffers.
    connect(all_, &QCheckBox::toggled, this, [this] { fill(); });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        note_->setText(item ? item->toolTip() : QString());
    });
    // Shared by the OK button and double-click. With no current item it only reports, and the
    // dialog is accepted only when choose() succeeds.
    auto chooseCurrent = [this] {
        QListWidgetItem* item = list_->currentItem();
        if (!item) {
            if (message) message(QStringLiteral("请先选中一个模板。"));
            return;
        }
        if (choose(item->data(Qt::UserRole).toInt())) accept();
    };
    connect(ok, &QPushButton::clicked, this, chooseCurrent);
    connect(list_, &QListWidget::itemDoubleClicked, this, chooseCurrent);
    connect(random, &QPushButton::clicked, this, [this] {
        if (chooseAtRandom()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("添加模板"), QString(),
                                                          QStringLiteral("Lottie 动画 (*.json *.lottie)"));
        // A cancelled file dialog returns an empty name, and nothing is added.
        if (!file.isEmpty()) addTemplate(file);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        QListWidgetItem* item = list_->currentItem();
        if (!item) {
            if (message) message(QStringLiteral("请先选中一个模板。"));
            return;
        }
        removeTemplate(item->data(Qt::UserRole).toInt());
    });
    // Whether accepted or rejected, finishing drops the players and deletes the thumbnail files.
    connect(this, &QDialog::finished, this, [this] { clearThumbnails(); });
}

// Clears here as well, for a dialog that is destroyed without having finished.
TemplateChooser::~TemplateChooser() { clearThumbnails(); }

// The timer stops before the players are dropped, so no tick comes while they go. Then the chooser
// folder is removed with everything in it.
void TemplateChooser::clearThumbnails() {
    timer_->stop();
    thumbnails_.clear();
    removeTree(paths_.path(kChooserFolder));
}

// A row out of range or with an empty folder cell is refused and row_ keeps its old value. The box
// is unchecked before filling, so each opening starts from the default offers.
bool TemplateChooser::showFor(int row) {
    const Table& photos = main_.table(kPhotoTable);
    if (row < 0 || row >= photos.count() || photos.cell(row, kFolder).isEmpty()) {
        if (message) message(QStringLiteral("没有选中相片文件！"));
        return false;
    }
    row_ = row;
    all_->setChecked(false);
    fill();
    return true;
}

// Rebuilds everything from scratch: the old thumbnails and their files go first, then each offer
// gets a list item with a black icon. Only fitting offers get a folder, a movie, pictures and a
// player. An offer whose package, copy or player fails keeps its black icon and gets no Thumbnail.
void TemplateChooser::fill() {
    clearThumbnails();
    list_->clear();
    const QString base = paths_.path(kChooserFolder);
    // The movies find the picture before their first frame two levels up, as in the album.
    QDir().mkpath(base + QStringLiteral("pic"));
    // A black 1920x1080 picture is saved as JPEG data under the name picture_0.rar in pic/; this
    // one file serves every thumbnail folder.
    QImage black(1920, 1080, QImage::Format_RGB32);
    black.fill(Qt::black);
    black.save(base + QStringLiteral("pic/picture_0.rar"), "JPG", 80);
    const Table& templates = main_.table(library::kTemplateTable);
    // Advanced only for offers that fit, so unfitting offers use up no folder number.
    int index = 0;
    for (const TemplateOffer& offer : templateOffers(main_, row_, all_->isChecked())) {
        auto* item = new QListWidgetItem(list_);
        item->setText(offer.type + (offer.current ? QStringLiteral("（当前）") : QString()));
        item->setData(Qt::UserRole, offer.row);
        // The tooltip gives the offer's name, its photo count and its frame count; an unfitting
        // offer also gets its note appended.
        QString tip = QStringLiteral("%1：%2 张相片，%3 帧").arg(offer.name).arg(offer.kinds.total()).arg(offer.frames);
        if (!offer.fits) tip += QStringLiteral("。") + offer.note;
        item->setToolTip(tip);
        // An offer that does not fit stays in the list, disabled and black, so its tooltip can
        // still be read.
        if (!offer.fits) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        QPixmap still(kThumbnail);
        still.fill(Qt::black);
        item->setIcon(QIcon(still));
        if (!offer.fits) continue;
        // Each thumbnail plays from a folder of its own with the instance's photos.
        const QString folder = base + QStringLiteral("tp_wjj/%1/").arg(index++);
        QDir().mkpath(folder);
        QByteArray json;
        QString why;
        QFile package(templates.cell(offer.row, library::kColMoviePath));
        // The package named in the template table is unwrapped to the movie's JSON; a failed open
        // or unwrap leaves this offer without a thumbnail.
        if (!package.open(QIODevice::ReadOnly) || !package::unwrap(package.readAll(), package::kTemplateDepth, &json, &why))
            continue;
        QFile movie(folder + QStringLiteral("movie.rar"));
        // A write shorter than the JSON counts as a failure too.
        if (!movie.open(QIODevice::WriteOnly) || movie.write(json) != json.size()) continue;
        movie.close();
        // Saved as picture_1, picture_2 and so on for slots 1, 2 and so on, as JPEG data under the
        // .rar name.
        const std::vector<QImage> pictures = thumbnailPictures(main_, row_, offer.row);
        for (size_t k = 0; k < pictures.size(); ++k)
            pictures[k].save(folder + QStringLiteral("picture_%1.rar").arg(k + 1), "JPG", 85);
        auto t = std::make_unique<Thumbnail>();
        t->templateRow = offer.row;
        t->player = std::make_unique<TemplatePlayer>(kThumbnail);
        // When the player cannot load, the Thumbnail is dropped and the item keeps its black icon.
        if (!t->player->loadNow(folder + QStringLiteral("movie.rar"), 100)) continue;
        thumbnails_.push_back(std::move(t));
        // Reached only after the thumbnail loaded, so the current template is preselected only
        // when it plays.
        if (offer.current) list_->setCurrentItem(item);
    }
    // One step before the timer starts, so the icons show a frame without waiting the first 80 ms.
    step();
    timer_->start();
}

// Each thumbnail finds its item by its template row; a thumbnail whose item is not found is
// skipped. The new frame is painted over black into a fresh icon.
void TemplateChooser::step() {
    for (auto& t : thumbnails_) {
        QListWidgetItem* item = nullptr;
        for (int i = 0; i < list_->count() && !item; ++i)
            if (list_->item(i)->data(Qt::UserRole).toInt() == t->templateRow) item = list_->item(i);
        if (!item) continue;
        // At least 1, so a player that reports zero frames stays at frame 0 rather than dividing
        // by zero. With 50 frames the sequence runs 0, 3, … 48 and then 1.
        const int total = std::max(1, t->player->totalFrames());
        // A few frames per tick, so a thumbnail plays its template in a few seconds.
        t->frame = (t->frame + 3) % total;
        t->player->setFrameNum(t->frame);
        QPixmap shown(kThumbnail);
        shown.fill(Qt::black);
        QPainter p(&shown);
        p.drawImage(0, 0, t->player->frame());
        p.end();
        item->setIcon(QIcon(shown));
    }
}

int TemplateChooser::itemCount() const { return list_->count(); }

// Uses the crop settings from the callback, or default ones when none is set, for the remembered
// row. A failure is reported with changeTemplate's error; a success is passed on through
// changed(row_).
bool TemplateChooser::choose(int templateRow) {
    QString error;
    const CropSettings crop = cropSettings ? cropSettings() : CropSettings{};
    if (!changeTemplate(main_, paths_, row_, templateRow, crop, &error)) {
        if (message) message(error);
        return false;
    }
    if (changed) changed(row_);
    return true;
}

// Loads the library into the board again, reports any problems, and refills so an added or removed
// template shows at once.
void TemplateChooser::reloadLibrary() {
    const library::Report report = library::load(main_, paths_);
    if (!report.problems.isEmpty() && message) message(library::reportMessage(report));
    fill();
}

// An empty result from addUserTemplate means failure, and its error is reported.
bool TemplateChooser::addTemplate(const QString& file) {
    QString error;
    if (library::addUserTemplate(file, &error).isEmpty()) {
        if (message) message(error);
        return false;
    }
    reloadLibrary();
    return true;
}

// Only a template whose movie path isUserTemplate accepts can be removed. Any other template is
// refused with a message naming its type, before the library is touched.
bool TemplateChooser::removeTemplate(int templateRow) {
    const Table& templates = main_.table(library::kTemplateTable);
    QString error;
    const QString movie = templates.cell(templateRow, library::kColMoviePath);
    if (!library::isUserTemplate(movie)) {
        if (message) message(QStringLiteral("“%1”是本软件自带的模板，不能删除。").arg(templates.cell(templateRow, library::kColType)));
        return false;
    }
    if (!library::removeUserTemplate(templateName(templates, templateRow), &error)) {
        if (message) message(error);
        return false;
    }
    reloadLibrary();
    return true;
}

// drawOtherTemplate returns a negative row on failure; otherwise the drawn row goes through
// choose() like a manual pick.
bool TemplateChooser::chooseAtRandom() {
    QString error;
    const int templateRow = drawOtherTemplate(main_, row_, draws_, &error);
    if (templateRow < 0) {
        if (message) message(error);
        return false;
    }
    return choose(templateRow);
}

}  // namespace kvm::photos
