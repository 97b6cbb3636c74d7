/*
 * Builds and runs the album maker's frameless main window: the command column, three media areas,
 * the information column, the thumbnail preview and a title strip it paints itself from skin
 * segments. All widget geometry comes from layoutMainWindow; placeWidgets recomputes it on each
 * resize or layout change and keeps it in layout_, which painting and the title-button hit tests
 * read. Commands run through fixed slots or through commandRuns_, which setCommand fills and
 * bindControl ties to buttons and actions. Start-up runs once after the first show; exit goes from
 * the exit dialog through a 1 ms timer, cleanup and close to endProcess, while a 50 ms timer keeps
 * the information labels in step with the board.
 */
#include "shell/main_window.h"
#include "shell/command_ids.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include "shell/exit_dialog.h"
#include "ui/open_files_dialog.h"
#include "ui/table_model.h"
#include "panels/media_area.h"
#include "panels/row_drag_list.h"
#include "media/add_lyrics_window.h"
#include "media/add_music_window.h"
#include "album/binding.h"
#include "media/binding_windows.h"
#include "media/media_export.h"
#include "lyrics/lyric_settings_dialog.h"
#include "album/media_lists.h"
#include "production/make_command.h"
#include "production/production_window.h"
#include "production/settings_dialogs.h"
#include "photos/add_photos_window.h"
#include "album/photo_columns.h"
#include "templates/draw_source.h"
#include "core/main_board.h"
#include "ui/message_box.h"
#include "ui/skin_palette.h"
#include "ui/skin_segments.h"
#include "shell/hint_hover.h"
#include "shell/template_page.h"
#include "core/working_tree.h"
#include "production/settings_summary.h"
#include "templates/template_library.h"

namespace kvm {

namespace {

// Buttons are created and laid out top to bottom in this order, and buildWidgets wires each one by
// comparing its caption with fixed texts, so a changed caption here loses its handler.
const char* const kCommandCaptions[] = {"添加相片", "添加音乐", "添加歌词", "相册长度", "文字特效",
                                        "画面特效", "卡拉OK设置", "其它设置", "歌词制作", "相册预览", "VCD",
                                        "SVCD",     "DVD",      "AVI",      "MP4",      "序列图"};

// The first three select media area 0, 1 or 2 by index, and the fourth opens the template page;
// placeWidgets also measures these texts to size the area labels.
const char* const kAreaCaptions[] = {"相片区域", "音乐区域", "歌词区域", "网站模板"};

const QString kAlbumMenuHint = QStringLiteral("相册：新建、打开、保存相册文件（打开 Ctrl+O，保存 Ctrl+S）");

// Pixel size rather than point size, so text keeps the same pixel measure that the fixed label
// geometry below is drawn for.
QFont songFont(int pixels) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

MainWindow::MainWindow(const QString& programFolder, QWidget* parent)
    : QWidget(parent),
      board_(QStringLiteral("TForm1")),
      paths_(programFolder, &board_),
      photoFolder_(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
      outputFolder_(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)) {
    // The board's fields and tables are defined before any widget exists, because buildWidgets
    // ends with refreshSummary, which reads them.
    defineMainBoard(board_);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Kalvimo2017"));
    setObjectName(QStringLiteral("TForm1"));
    setMouseTracking(true);
    // Both closeEvent and a failed start-up end the program only through this callback, so
    // replacing it changes how the process ends.
    endProcess = [](int code) { QCoreApplication::exit(code); };
    // One generator for the whole run, seeded once from the clock.
    draws_ = std::make_unique<RandomDraws>(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    // The chosen path goes to outputFolder_.remember, which decides where the next output dialog
    // starts.
    chooseOutput = [this](const QString& kind, const QString& format) {
        const QString chosen = askAlbumOutput(this, outputFolder_.start(), kind, format);
        outputFolder_.remember(chosen);
        return chosen;
    };
    choosePhotos = [this] {
        // The pattern matches .jpg in any mix of letter case; only the first chosen file is
        // remembered as the next starting folder.
        const QStringList files = chooseFiles(this, QStringLiteral("添加相片"),
                                              QStringLiteral("添加相片文件(JPG) (*.[jJ][pP][gG])"), QString(),
                                              photoFolder_.start());
        if (!files.isEmpty()) photoFolder_.remember(files.first());
        return files;
    };
    // Falls back to a fixed 1366 x 768 size when there is no primary screen.
    screenSize = [] {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->size() : QSize(1366, 768);
    };
    buildWidgets();

    // Polls the board every 50 ms instead of being told of changes, so the information labels lag
    // a change by at most one tick.
    summaryTimer_ = new QTimer(this);
    summaryTimer_->setObjectName(QStringLiteral("Timer_qita_shiyong"));
    summaryTimer_->setInterval(50);
    connect(summaryTimer_, &QTimer::timeout, this, &MainWindow::refreshSummary);
    summaryTimer_->start();

    // Not started here: only the exit dialog's confirmation starts it, and exitCleanup stops it at
    // once so it fires just once.
    exitTimer_ = new QTimer(this);
    exitTimer_->setObjectName(QStringLiteral("Timer_tuichuruanjian"));
    exitTimer_->setInterval(1);
    connect(exitTimer_, &QTimer::timeout, this, &MainWindow::exitCleanup);
}

MainWindow::~MainWindow() {
    // The areas' lists and the other controls show the board's tables and
    // may still ask them for data while they are taken down: they go first,
    // while the board is there.
    // One at a time: a control may take another down with it.
    while (QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

// Either pointer may be null: without a message box reportMessage drops its text, and without an
// exit dialog closeCommand does nothing.
void MainWindow::setDialogs(MessageBox* messageBox, ExitDialog* exitDialog) {
    messageBox_ = messageBox;
    exitDialog_ = exitDialog;
    if (exitDialog_) {
        exitDialog_->onConfirmed = [this] { exitTimer_->start(); };
        // Counts as a failed save when no saveAlbum callback has been set.
        exitDialog_->onSave = [this] { return saveAlbum && saveAlbum(); };
    }
}

void MainWindow::buildWidgets() {
    for (const char* text : kCommandCaptions) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(text));
        b->setFont(songFont(12));
        // Each command is enabled by the code that carries it out.
        b->setEnabled(false);
        commands_.push_back(b);
        const QString caption = b->text();
        if (caption == QStringLiteral("添加相片")) {
            b->setEnabled(true);
            connect(b, &QPushButton::clicked, this, &MainWindow::addPhotosCommand);
        }
        // The second text of each pair is the kind passed to runMakeCommand; "序列图" becomes "XLTP".
        const std::pair<const char*, const char*> makes[] = {
            {"VCD", "VCD"}, {"SVCD", "SVCD"}, {"DVD", "DVD"}, {"AVI", "AVI"}, {"MP4", "MP4"}, {"序列图", "XLTP"}};
        for (const auto& [button, kind] : makes) {
            if (caption != QString::fromUtf8(button)) continue;
            b->setEnabled(true);
            const QString k = QString::fromLatin1(kind);
            connect(b, &QPushButton::clicked, this, [this, k] { makeCommand(k); });
        }
        if (caption == QStringLiteral("添加音乐") || caption == QStringLiteral("添加歌词")) {
            b->setEnabled(true);
            connect(b, &QPushButton::clicked, this, caption == QStringLiteral("添加音乐") ? &MainWindow::addMusicCommand
                                                                                         : &MainWindow::addLyricsCommand);
        }
        // These buttons are not enabled here: bindControl enables each one only while setCommand
        // has supplied a run for that id, and clicks go through runCommand. The ids must equal the
        // captions for a button to match.
        for (const char* id : {command::kTextEffects, command::kPictureEffects, command::kKaraoke, command::kLyricMaker,
                               command::kAlbumPreview}) {
            if (caption != QString::fromUtf8(id)) continue;
            bindControl(caption, b);
            connect(b, &QPushButton::clicked, this, [this, caption] { runCommand(caption); });
        }
        if (caption == QStringLiteral("相册长度") || caption == QStringLiteral("其它设置")) {
            b->setEnabled(true);
            // Each click does nothing until setProductionWindows has supplied the matching window.
            connect(b, &QPushButton::clicked, this, [this, caption] {
                if (caption == QStringLiteral("相册长度") && production_.albumLength) production_.albumLength->open();
                if (caption == QStringLiteral("其它设置") && production_.otherSettings) production_.otherSettings->exec();
            });
        }
    }

    buildAreas();

    struct InfoLine {
        const char* prefix;
        const char* valueName;
        const char* suffix;
    };
    struct InfoPanel {
        const char* name;
        const char* caption;
        std::vector<InfoLine> lines;
    };
    // Each value label gets a name so that refreshSummary and infoText can find it in infoLabels_;
    // the prefix and suffix are fixed text.
    const InfoPanel panels[] = {
        {"suiPanel_youbian_xiangpianshuliang", "         相片区域",
         {{"相片数量:", "Label_youbian_xiangpianshuliang_2", "张"}}},
        {"suiPanel_youbian_yinyue", "         音乐区域", {{"音乐数量:", "Label_youbian_yinyue_2", "个"}}},
        {"suiPanel_youbian_gecishuliang", "         歌词区域", {{"歌词数量:", "Label_youbian_geci_2", "个"}}},
        {"suiPanel_youbian_qitaxiangguan",
         "         其它相关",
         {{"文字特效:", "Label_youbian_wenzitexiao_2", "条"},
          {"画面特效:", "Label_youbian_huamiantexiao_2", "条"},
          {"画面质量:", "Label_youbian_huamianzhiliang_2", ""},
          {"电视制式:", "Label_youbian_dianshizhishi_2", ""},
          {"相册长度:", "Label_youbian_xiangcechangdu_2", ""}}},
    };
    // Rows sit 20 px apart from y 32, below the 24 px caption, with prefix at x 12, value at 80
    // and suffix at 150 inside the 185 px wide panel.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QFrame(this);
        panel->setObjectName(QString::fromLatin1(panels[i].name));
        auto* caption = new QLabel(QString::fromUtf8(panels[i].caption), panel);
        caption->setGeometry(0, 0, 185, 24);
        caption->setFont(songFont(12));
        caption->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(skin::titleLight().name()));
        int y = 32;
        for (const InfoLine& line : panels[i].lines) {
            auto* prefix = new QLabel(QString::fromUtf8(line.prefix), panel);
            prefix->setFont(songFont(12));
            prefix->setGeometry(12, y, 66, 18);
            auto* value = new QLabel(panel);
            value->setObjectName(QString::fromLatin1(line.valueName));
            value->setFont(songFont(12));
            value->setGeometry(80, y, 70, 18);
            auto* suffix = new QLabel(QString::fromUtf8(line.suffix), panel);
            suffix->setFont(songFont(12));
            suffix->setGeometry(150, y, 24, 18);
            infoLabels_[QString::fromLatin1(line.valueName)] = value;
            y += 20;
        }
        infoPanels_[i] = panel;
        // Only the photo, music and lyric panels get area buttons; the fourth panel has none.
        if (i < 3) buildAreaButtons(i, panel);
    }

    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kAreaCaptions[i]), this);
        b->setObjectName(QString::fromUtf8(kAreaCaptions[i]));
        b->setFont(songFont(12));
        // Button i shows media area i; the fourth button opens the template page instead.
        if (i < 3) connect(b, &QPushButton::clicked, this, [this, i] { showArea(i); });
        else connect(b, &QPushButton::clicked, this, &MainWindow::templatePageCommand);
        bottomButtons_[i] = b;
    }

    previewPanel_ = new QFrame(this);
    previewPanel_->setObjectName(QStringLiteral("Panel_suoluetu_yulan"));
    previewPanel_->setAutoFillBackground(true);
    {
        QPalette pal = previewPanel_->palette();
        pal.setColor(QPalette::Window, Qt::white);
        previewPanel_->setPalette(pal);
        auto* caption = new QLabel(QStringLiteral("      缩略图预览"), previewPanel_);
        caption->setObjectName(QStringLiteral("Label_suoluetu_yulan"));
        caption->setFont(songFont(12));
        caption->setGeometry(0, 0, 170, 23);
        caption->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(skin::titleLight().name()));
        previewCaption_ = caption;
        previewImage_ = new QLabel(previewPanel_);
        previewImage_->setObjectName(QStringLiteral("Image_suoluetu_yulan"));
        previewImage_->setAlignment(Qt::AlignCenter);
        previewImage_->setStyleSheet(QStringLiteral("background: black;"));
    }
    // Stays hidden until placeWidgets finds room, since layout_ is still empty at this point.
    previewPanel_->hide();
    installHoverHints(this, hints_);

    versionLabel_ = new QLabel(this);
    versionLabel_->setObjectName(QStringLiteral("Label_banbenleixing"));
    versionLabel_->setStyleSheet(QStringLiteral("color: white;"));
    versionLabel_->setFont(songFont(12));
    // The version label, icon and album button stay hidden until runStartup places and fills them.
    versionLabel_->hide();
    iconImage_ = new QLabel(this);
    iconImage_->setObjectName(QStringLiteral("Image_ico"));
    iconImage_->hide();
    albumTitle_ = new QLabel(this);
    albumTitle_->setObjectName(QStringLiteral("Label_xiangce_mingcheng"));
    albumTitle_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Presses pass through the title to this window, where mousePressEvent checks its geometry
    // through onAlbumSpot and opens the album menu.
    albumTitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    albumTitle_->setFont(songFont(12));
    albumButton_ = new QPushButton(QStringLiteral("相册"), this);
    albumButton_->setObjectName(QStringLiteral("Button_xiangce"));
    albumButton_->setFont(songFont(12));
    albumButton_->setFlat(true);
    albumButton_->setCursor(Qt::PointingHandCursor);
    albumButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid "
                                               "rgba(255,255,255,90); border-radius: 3px; padding: 1px 8px; }"
                                               "QPushButton:hover { background: rgba(255,255,255,40); }"));
    albumButton_->adjustSize();
    albumButton_->hide();
    attachHoverHint(albumButton_, kAlbumMenuHint, hints_);
    connect(albumButton_, &QPushButton::clicked, this, [this] {
        // The menu opens at the button's bottom-left corner in screen coordinates.
        if (albumMenu) albumMenu(albumButton_->mapToGlobal(QPoint(0, albumButton_->height())));
    });
    // Fills the labels at once instead of waiting for the first timer tick.
    refreshSummary();
}

void MainWindow::applyLayout(LayoutMode mode) {
    // The keyword is stored before the geometry changes, because the resize event that follows
    // runs placeWidgets, which reads it to decide whether the other panel is hidden.
    board_.setText(QStringLiteral("Edit_jiemian"), layoutModeKeyword(mode));
    const QSize screen = screenSize();
    setGeometry(windowRectFor(mode, screen));
    // Called explicitly as well, since setGeometry sends no resize event when the size stays the
    // same, for example when switching between two modes of equal size.
    placeWidgets();
}

void MainWindow::placeWidgets() {
    MainLayoutInput in;
    in.width = width();
    in.height = height();
    in.commandCount = static_cast<int>(commands_.size());
    const QSize screen = screenSize();
    // For example, the start layout on a 1024 x 768 screen hides the other panel, while full
    // screen on that same screen shows it when it fits.
    in.hideOtherPanel = board_.is(QStringLiteral("Edit_jiemian"), QStringLiteral("kaishibuju")) &&
                        screen == QSize(1024, 768);
    QFontMetrics fm(songFont(12));
    for (int i = 0; i < 4; ++i) in.areaLabelWidths[i] = fm.horizontalAdvance(QString::fromUtf8(kAreaCaptions[i]));
    layout_ = layoutMainWindow(in);

    // Stops at the shorter list, though both lengths come from commands_.size().
    for (size_t i = 0; i < commands_.size() && i < layout_.commands.size(); ++i)
        commands_[i]->setGeometry(layout_.commands[i]);
    placeAlbumTitle();
    for (panels::MediaArea* a : areas_) a->setGeometry(layout_.mediaArea);
    infoPanels_[0]->setGeometry(layout_.infoPhoto);
    infoPanels_[1]->setGeometry(layout_.infoMusic);
    infoPanels_[2]->setGeometry(layout_.infoLyric);
    infoPanels_[3]->setGeometry(layout_.infoOther);
    infoPanels_[3]->setVisible(layout_.infoOtherVisible);
    for (int i = 0; i < 4; ++i) bottomButtons_[i]->setGeometry(layout_.bottomButtons[i]);
    previewPanel_->setVisible(layout_.previewVisible);
    if (layout_.previewVisible) {
        previewPanel_->setGeometry(layout_.preview);
        // The image is a child of the panel, so its layout rectangle is in panel coordinates,
        // starting below the 23 px caption.
        previewImage_->setGeometry(layout_.previewImage);
    }
    // Repaints the skin segments, whose places come from the new layout_.
    update();
}

bool MainWindow::runStartup() {
    // Once per window: a later first show must not clean the album away.
    started_ = true;
    // Template library first: the tables must be filled before anything
    // that matches photos can run.
    const library::Report report = library::load(board_, paths_, [] { QCoreApplication::processEvents(); });

    setGeometry(windowRectFor(LayoutMode::Start, screenSize()));
    // At start only the photo area is visible.
    for (int i = 0; i < 3; ++i) areas_[static_cast<size_t>(i)]->setVisible(i == 0);
    applyLayout(LayoutMode::Start);
    applyLayout(LayoutMode::Start);

    // Returns the folders it could not create; the first one is reported, and the program ends
    // with code 1 without showing the library report.
    const QStringList failed = cleanWorkingTreeAtStart(paths_, [] { QCoreApplication::processEvents(); });
    if (!failed.isEmpty()) {
        reportMessage(QStringLiteral("无法创建工作文件夹，请确认软件所在的文件夹可以写入：\n%1").arg(failed.first()));
        endProcess(1);
        return false;
    }

    // Fixed position on the title strip, just right of the title's 330 px left segment at its
    // default width.
    versionLabel_->move(335, 22);
    // Shows "1.0" when the application has no version set.
    versionLabel_->setText(QStringLiteral("电子相册制作 版本 %1").arg(QCoreApplication::applicationVersion().isEmpty()
                                                                      ? QStringLiteral("1.0")
                                                                      : QCoreApplication::applicationVersion()));
    versionLabel_->adjustSize();
    versionLabel_->show();
    albumButton_->show();
    placeAlbumTitle();
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        skin::paintProgramIcon(p, icon.rect());
    }
    iconImage_->setPixmap(icon);
    iconImage_->setGeometry(3, 12, 32, 32);
    // The skin's title segment already shows the program's icon and name.

    const QString problems = library::reportMessage(report);
    // Library problems are reported only after the layout and working folders are ready, so the
    // message appears over a finished window.
    if (!problems.isEmpty()) reportMessage(problems);
    if (afterStartup) afterStartup();
    return true;
}

// Text is dropped when no message box has been set.
void MainWindow::reportMessage(const QString& text) {
    if (messageBox_) messageBox_->showMessage(text);
}

// Does nothing until the add-photos window is supplied, or when no files are chosen. After the
// import the list mode becomes tiles and the photo area is rebuilt; the area is brought forward,
// and the first photo copied to the export folders, only when the photo table has rows.
void MainWindow::addPhotosCommand() {
    if (!addPhotos_) return;
    const QStringList files = choosePhotos ? choosePhotos() : QStringList();
    if (files.isEmpty()) return;
    // Default crop settings are used until the other-settings window supplies real ones.
    const photos::ImportResult result = addPhotos_->runImport(files, cropSettings ? cropSettings() : photos::CropSettings{});
    board_.setText(QStringLiteral("Edit_tubiao_liebiao"), QStringLiteral("tubiao"));
    areas_[0]->rebuildTiles();
    if (board_.table(photos::kPhotoTable).count() > 0) {
        showArea(0);
        photos::copyFirstPhotoToExportFolders(board_, paths_);
    }
    const QString message = result.message();
    if (!message.isEmpty()) reportMessage(message);
}

void MainWindow::setProductionWindows(const ProductionWindows& windows) {
    production_ = windows;
    if (windows.otherSettings)
        cropSettings = [this] { return photos::cropSettingsFrom(production_.otherSettings->board()); };
}

void MainWindow::setAudioWindows(const AudioWindows& windows) {
    audio_ = windows;
    // Both binding windows report through the same message box as the main window.
    const auto notify = [this](const QString& text) { reportMessage(text); };
    if (audio_.bindingConfirm) audio_.bindingConfirm->notify = notify;
    if (audio_.bindingPicker) audio_.bindingPicker->notify = notify;
}

void MainWindow::addMusicCommand() {
    if (!audio_.addMusic) return;
    // Uses the replaceable chooser when one is set, otherwise the standard music dialog.
    const QStringList files = chooseMusic ? chooseMusic() : chooseMusicFiles(this, paths_);
    if (files.isEmpty()) return;
    const audio::MediaImportResult result = audio_.addMusic->runImport(files);
    board_.setText(QStringLiteral("Edit_tubiao_liebiao"), QStringLiteral("tubiao"));
    areas_[1]->rebuildTiles();
    if (board_.table(audio::kMusicTable).count() > 0) showArea(1);
    // Unlike the photo import, the copy to the export folders runs even when the music table is
    // empty.
    audio::copyMusicToExportFolders(board_, paths_);
    if (!result.message().isEmpty()) reportMessage(result.message());
}

void MainWindow::addLyricsCommand() {
    if (!audio_.addLyrics) return;
    const QStringList files = chooseLyrics ? chooseLyrics() : chooseLyricFiles(this, paths_);
    if (files.isEmpty()) return;
    const audio::MediaImportResult result = audio_.addLyrics->runImport(files);
    board_.setText(QStringLiteral("Edit_tubiao_liebiao"), QStringLiteral("tubiao"));
    areas_[2]->rebuildTiles();
    if (board_.table(audio::kLyricTable).count() > 0) showArea(2);
    // As with music, the lyric files are copied whether or not the table has rows.
    audio::copyLyricsToExportFolders(board_, paths_);
    if (!result.message().isEmpty()) reportMessage(result.message());
}

void MainWindow::bindingCommand(int command) {
    if (!audio_.bindingConfirm || !audio_.bindingPicker) return;
    // The int is cast straight to the binding enum, so callers must pass one of its values.
    const auto cmd = static_cast<audio::BindingCommand>(command);
    runBindingCommand(board_, cmd, *audio_.bindingConfirm, *audio_.bindingPicker,
                      [this](const QString& text) { reportMessage(text); });
}

void MainWindow::lyricSettingsCommand() {
    if (!audio_.lyricSettings) return;
    // Acts on the item selected in the lyric area.
    audio::runLyricSettings(board_, areas_[2]->selectedItem(), *audio_.lyricSettings,
                            [this](const QString& text) { reportMessage(text); });
}

void MainWindow::makeCommand(const QString& kind) {
    // The hook runs before every make, whatever the kind.
    if (beforeProduction) beforeProduction();
    runMakeCommand(board_, paths_, kind,
                   MakeWindows{production_.albumLength, production_.outputSize, production_.production,
                               production_.lyricType},
                   chooseOutput, [this](const QString& text) { reportMessage(text); });
}

void MainWindow::templatePageCommand() {
    QString problem;
    // The reason for a failure comes back in problem and is shown to the user.
    if (!openTemplatePage(paths_.folder(), openUrl, &problem)) reportMessage(problem);
}

void MainWindow::closeCommand() {
    // Without the callbacks the album counts as saved and nameless.
    if (exitDialog_) exitDialog_->ask(albumUnsaved && albumUnsaved(), albumName ? albumName() : QString());
}

void MainWindow::placeAlbumTitle() {
    // After the version text, on the same line: "相册", then the album's name.
    albumButton_->move(versionLabel_->x() + versionLabel_->width() + 24,
                       versionLabel_->y() + (versionLabel_->height() - albumButton_->height()) / 2);
    albumTitle_->move(albumButton_->x() + albumButton_->width() + 10, versionLabel_->y());
    // Raised so they sit above the other children they may overlap.
    albumButton_->raise();
    albumTitle_->raise();
}

bool MainWindow::onAlbumSpot(const QPoint& pos) const {
    // No spot is active without an album menu, which also lets mousePressEvent call albumMenu
    // without a check.
    if (!albumMenu) return false;
    // The icon square at the top left, 44 px wide and at least 44 px high: 44 x 60 with the
    // default title height.
    if (QRect(0, 0, 44, std::max(44, layout_.titleLeft.height())).contains(pos)) return true;
    return !albumTitle_->isHidden() && !albumTitle_->text().isEmpty() && albumTitle_->geometry().contains(pos);
}

void MainWindow::setAlbumTitle(const QString& text) {
    albumTitle_->setText(text);
    // Resized before placing, so the geometry onAlbumSpot tests matches the new text.
    albumTitle_->adjustSize();
    placeAlbumTitle();
    // An empty name leaves the plain program name as the window title.
    setWindowTitle(text.isEmpty() ? QStringLiteral("Kalvimo2017") : text + QStringLiteral(" - Kalvimo2017"));
}

QString MainWindow::albumTitle() const { return albumTitle_->text(); }

void MainWindow::exitCleanup() {
    // The hook runs first, while the working tree still exists.
    if (beforeExit) beforeExit();
    // Both timers stop before cleanup so neither runs again; the 1 ms timer would otherwise keep
    // firing.
    exitTimer_->stop();
    summaryTimer_->stop();
    cleanWorkingTreeAtExit(paths_);
    // Goes through closeEvent, which ends the process with code 0.
    close();
}

// A control's enabled state follows hasCommand when it is bound and after each setCommand;
// controls that are neither buttons nor actions are kept but never enabled or disabled.
void MainWindow::bindControl(const QString& id, QObject* control) {
    commandControls_[id].push_back(control);
    if (auto* b = qobject_cast<QPushButton*>(control)) b->setEnabled(hasCommand(id));
    if (auto* a = qobject_cast<QAction*>(control)) a->setEnabled(hasCommand(id));
}

void MainWindow::setCommand(const QString& id, std::function<void()> run) {
    // An empty function removes the run, which disables every control bound to that id.
    if (run) commandRuns_[id] = std::move(run);
    else commandRuns_.erase(id);
    for (QObject* control : commandControls_[id]) {
        if (auto* b = qobject_cast<QPushButton*>(control)) b->setEnabled(hasCommand(id));
        if (auto* a = qobject_cast<QAction*>(control)) a->setEnabled(hasCommand(id));
    }
}

bool MainWindow::runCommand(const QString& id) {
    auto it = commandRuns_.find(id);
    // False when no run is set for the id; the hints stay as they are.
    if (it == commandRuns_.end()) return false;
    // A hint left up would describe an item the command may remove.
    hints_.closeItemHints();
    it->second();
    return true;
}

bool MainWindow::summaryTimerActive() const { return summaryTimer_->isActive(); }

QPushButton* MainWindow::commandButton(const QString& caption) const {
    for (QPushButton* b : commands_)
        if (b->text() == caption) return b;
    return nullptr;
}

QString MainWindow::infoText(const QString& labelName) const {
    auto it = infoLabels_.find(labelName);
    // Empty for a name that has no label.
    return it == infoLabels_.end() ? QString() : it->second->text();
}

void MainWindow::refreshSummary() {
    const SettingsSummary s = summarizeSettings(board_);
    auto set = [this](const char* name, const QString& text) {
        // operator[] inserts a null entry for an unknown name, which the check below skips.
        QLabel* l = infoLabels_[QString::fromLatin1(name)];
        // Text is set only when it changes, so the 50 ms poll does not update the labels on every
        // tick.
        if (l && l->text() != text) l->setText(text);
    };
    set("Label_youbian_xiangpianshuliang_2", QString::number(s.photos));
    set("Label_youbian_yinyue_2", QString::number(s.music));
    set("Label_youbian_geci_2", QString::number(s.lyrics));
    set("Label_youbian_wenzitexiao_2", QString::number(s.textEffects));
    set("Label_youbian_huamiantexiao_2", QString::number(s.pictureEffects));
    // When the summary has no value, the label keeps its previous text.
    if (s.quality) set("Label_youbian_huamianzhiliang_2", *s.quality);
    if (s.tvSystem) set("Label_youbian_dianshizhishi_2", *s.tvSystem);
    if (s.length) set("Label_youbian_xiangcechangdu_2", *s.length);
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    // Run inside the event loop, so that ending the process from the
    // start-up reaches a running loop.
    QTimer::singleShot(0, this, [this] { runStartup(); });
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Any close request ends the program at once; the orderly exit has
    // cleaned up before it asks to close.
    e->accept();
    // Whatever asked for the close, the window accepts it and the process ends with code 0.
    endProcess(0);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Every size change, including the window manager's, lays the widgets out again.
    placeWidgets();
}

void MainWindow::paintEvent(QPaintEvent*) {
    const skin::MainSegments& seg = skin::mainSegments();
    QPainter p(this);
    // Painted in order, so later pieces cover earlier ones: background, title, buttons, bottom
    // strip, panel borders.
    p.fillRect(rect(), skin::dialogBackground());
    p.drawImage(layout_.titleLeft, seg.titleLeft);
    p.drawImage(layout_.titleMiddle, seg.titleMiddle);
    const QRect buttons[4] = {layout_.closeButton, layout_.fullScreenButton, layout_.restoreButton, layout_.startButton};
    for (int b = 0; b < 4; ++b) {
        // Index 2 is pressed, 1 is hover and 0 is normal; a pressed button shows as pressed even
        // while it is hovered.
        const int state = pressed_ == b ? 2 : hover_ == b ? 1 : 0;
        p.drawImage(buttons[b], seg.buttons[static_cast<size_t>(b)][static_cast<size_t>(state)]);
    }
    // The strip is drawn across the whole width first, so narrow windows
    // leave no gap between its stretched pieces.
    p.drawImage(QRect(0, layout_.bottomLeft.top(), width(), layout_.bottomLeft.height()), seg.bottomMiddle);
    p.drawImage(layout_.bottomLeft, seg.bottomLeft);
    p.drawImage(layout_.bottomMiddle, seg.bottomMiddle);
    p.drawImage(layout_.bottomEnd, seg.bottomEnd);
    p.drawImage(layout_.bottomUnderColumn, seg.bottomUnderColumn);
    p.setPen(skin::panelBorder());
    for (QFrame* panel : infoPanels_)
        if (panel->isVisible()) p.drawRect(panel->geometry().adjusted(-1, -1, 0, 0));
}

MainWindow::TitleButton MainWindow::titleButtonAt(const QPoint& pos) const {
    // Each button answers to both its hot spot and its picture, checked in the order close, full
    // screen, restore, start, so an overlap goes to the first match.
    if (layout_.closeHot.contains(pos) || layout_.closeButton.contains(pos)) return kClose;
    if (layout_.fullScreenHot.contains(pos) || layout_.fullScreenButton.contains(pos)) return kFullScreen;
    if (layout_.restoreHot.contains(pos) || layout_.restoreButton.contains(pos)) return kRestore;
    if (layout_.startHot.contains(pos) || layout_.startButton.contains(pos)) return kStart;
    return kNone;
}

void MainWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    // The program's icon at the left of the title strip and the album's
    // name open the album menu.
    if (onAlbumSpot(pos)) {
        // The text hint fades before the menu opens, so it cannot show over the menu.
        hints_.startFadeOut();
        // Opens below the title strip, at x 4 for the icon spot or at the album name's left edge.
        albumMenu(mapToGlobal(QPoint(pos.x() < 44 ? 4 : albumTitle_->x(), std::max(44, layout_.titleLeft.height()))));
        return;
    }
    pressed_ = titleButtonAt(pos);
    if (pressed_ != kNone) {
        // Only the pressed look is shown here; the action runs on release.
        hints_.startFadeOut();
        update();
        return;
    }
    if (layout_.titleMiddle.contains(pos) || layout_.titleLeft.contains(pos)) {
        // The window system's move is used when it accepts it; otherwise the window is dragged by
        // hand in mouseMoveEvent.
        if (windowHandle() && windowHandle()->startSystemMove()) return;
        dragging_ = true;
        // Measured against the frame's top-left corner, which is what move() positions.
        dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) {
        move(e->globalPosition().toPoint() - dragOffset_);
        return;
    }
    const bool overAlbum = onAlbumSpot(e->position().toPoint());
    // The hint reacts only when the cursor crosses the spot's edge, not on every move inside it.
    if (overAlbum != overAlbumSpot_) {
        overAlbumSpot_ = overAlbum;
        if (overAlbum) hints_.showTextHint(kAlbumMenuHint);
        else hints_.startFadeOut();
    }
    hoverTitleButton(titleButtonAt(e->position().toPoint()));
}

void MainWindow::hoverTitleButton(TitleButton over) {
    // Hints and repaints happen only when the hovered button changes.
    if (over == hover_) return;
    hover_ = over;
    // The hint text comes from the button's enum value, so the TitleButton values must match
    // titleHintText's numbering.
    if (over == kNone) hints_.startFadeOut();
    else hints_.showTextHint(titleHintText(static_cast<int>(over)));
    update();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* e) {
    dragging_ = false;
    const TitleButton released = titleButtonAt(e->position().toPoint());
    const TitleButton pressed = pressed_;
    pressed_ = kNone;
    update();
    // A click counts only when the release lands on the button that was pressed; sliding off
    // cancels it.
    if (released == kNone || released != pressed) return;
    switch (released) {
        case kClose: closeCommand(); break;
        case kFullScreen: applyLayout(LayoutMode::FullScreen); break;
        case kRestore: applyLayout(LayoutMode::Restore); break;
        case kStart: applyLayout(LayoutMode::Start); break;
        case kNone: break;
    }
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!layout_.titleMiddle.contains(e->position().toPoint())) return;
    // Double-clicking the title's middle switches from the start layout to full screen; from any
    // other layout it goes back to start.
    const LayoutMode mode = board_.is(QStringLiteral("Edit_jiemian"), QStringLiteral("kaishibuju"))
                                ? LayoutMode::FullScreen
                                : LayoutMode::Start;
    applyLayout(mode);
    applyLayout(mode);
}

void MainWindow::leaveEvent(QEvent*) {
    // Leaving the window closes an album-spot hint and clears the hovered button, so no hint stays
    // up outside the window.
    if (overAlbumSpot_) {
        overAlbumSpot_ = false;
        hints_.startFadeOut();
    }
    hoverTitleButton(kNone);
}

}  // namespace kvm
