/*
 * Wires the delete and delete-all commands of the photo, music and lyric areas to their
 * confirmation and refill windows. attachMediaDeletion creates the windows and hands their
 * ownership to AppWindows::features. It collects raw pointers to them in one shared
 * DeletionWindows that every registered command lambda captures. Each command checks that its
 * table is not empty, asks for confirmation, clears the thumbnail preview and calls the media
 * library's delete function, then calls afterChange to redraw the area and rewrite the export
 * folders. Music and lyrics share one path parametrized by an AudioSide; photos differ because
 * each deleted slot may be refilled.
 */
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "album/binding.h"
#include "media/media_deletion.h"
#include "media/media_export.h"
#include "album/media_lists.h"
#include "core/board.h"
#include "panels/deletion_windows.h"
#include "panels/media_area.h"
#include "panels/row_drag_list.h"
#include "album/photo_columns.h"
#include "photos/photo_deletion.h"
#include "photos/photo_import.h"
#include "production/settings_dialogs.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"
#include "ui/open_files_dialog.h"

namespace kvm {

namespace {

// These values are the area indexes given to mediaArea and refreshArea; the crop, preview and
// template commands pass 0 directly for photos.
enum Area { kPhotos = 0, kMusic = 1, kLyrics = 2 };

// None of these pointers owns its window; the windows live in AppWindows. albumLength may be null,
// which resetAlbumLength checks, while attachMediaDeletion sets the other pointers before any
// command is registered.
struct DeletionWindows {
    MainWindow* main = nullptr;
    AlbumLengthDialog* albumLength = nullptr;
    DeleteConfirmWindow* photoConfirm = nullptr;
    DeleteConfirmWindow* musicConfirm = nullptr;
    DeleteConfirmWindow* lyricConfirm = nullptr;
    RefillChoiceWindow* refillChoice = nullptr;
    RefillPickWindow* refillPick = nullptr;
};

template <typename W>
W* keep(AppWindows& windows, std::unique_ptr<W> window) {
    W* raw = window.get();
    windows.features.push_back(std::move(window));
    return raw;
}

// The thumbnail preview may show the item that is about to go.
void clearPreview(MainWindow& main) {
    // previewImage may return null, so the picture is cleared only when it exists; a missing
    // caption label is likewise skipped.
    if (QLabel* picture = main.previewImage()) picture->clear();
    if (auto* caption = main.findChild<QLabel*>(QStringLiteral("Label_suoluetu_yulan")))
        caption->setText(QStringLiteral("        缩略图预览"));
}

// Runs after every delete whether or not the delete reported success, so the area and export
// folders always follow the board's current tables.
void afterChange(MainWindow& main, int area) {
    // The selection is dropped before the redraw so that indexes of deleted rows are not carried
    // onto the new list.
    main.mediaArea(area)->clearSelection();
    main.refreshArea(area);
    // The export folders hold the first item, which may be another now.
    if (area == kPhotos) photos::copyFirstPhotoToExportFolders(main.board(), main.paths());
    if (area == kMusic) audio::copyMusicToExportFolders(main.board(), main.paths());
    if (area == kLyrics) audio::copyLyricsToExportFolders(main.board(), main.paths());
}

// The photos the command acts on: the photo area's selection (every row
// picked in its list, or the one tile).
std::vector<int> selectedPhotos(MainWindow& main) { return main.mediaArea(kPhotos)->selectedItems(); }

void deletePhotoCommand(DeletionWindows& w) {
    MainWindow& main = *w.main;
    Board& b = main.board();
    // An empty photo list makes the command do nothing, with no message.
    if (b.table(photos::kPhotoList).count() == 0) return;
    const std::vector<int> rows = selectedPhotos(main);
    if (rows.empty()) {
        main.showMessage(QStringLiteral("没有选中相片文件！"));
        return;
    }
    // A cancelled confirmation returns before anything is cleared or deleted.
    if (!w.photoConfirm->ask(QStringLiteral("确定删除此张相片吗？"), kDeleteOneMode)) return;
    clearPreview(main);
    // This callback is handed to deleteSelectedPhotos to decide how the slot at a row is refilled;
    // on Cancel the answer stays default-constructed.
    auto ask = [&w, &b](int row) {
        photos::RefillAnswer answer;
        switch (w.refillChoice->ask(row)) {
            case RefillChoiceWindow::Cancel: break;
            case RefillChoiceWindow::Random: answer.kind = photos::RefillAnswer::Random; break;
            case RefillChoiceWindow::Manual: {
                // The validator is set anew for each manual pick and bound to this row, so checks
                // of a new file always use the slot being refilled.
                w.refillPick->checkNewPhoto = [&b, row](const QString& file) {
                    return photos::newPhotoProblem(b, row, file);
                };
                const RefillPickWindow::Pick pick = w.refillPick->ask(photos::refillCandidates(b, row));
                // A pick of any other kind leaves the answer as it is on Cancel.
                if (pick.kind == RefillPickWindow::Pick::AlbumPhoto) {
                    answer.kind = photos::RefillAnswer::AlbumPhoto;
                    answer.row = pick.row;
                } else if (pick.kind == RefillPickWindow::Pick::NewPhoto) {
                    answer.kind = photos::RefillAnswer::NewPhoto;
                    answer.file = pick.file;
                }
                break;
            }
        }
        return answer;
    };
    // cropSettings is a callable that may be unset, in which case bySubject is false and nothing
    // is called.
    const bool bySubject = main.cropSettings && main.cropSettings().bySubject;
    const photos::DeletionReport report =
        photos::deleteSelectedPhotos(b, main.paths(), main.draws(), rows, ask, bySubject);
    afterChange(main, kPhotos);
    // All messages of the report are shown together, one per line, after the redraw.
    if (!report.messages.isEmpty()) main.showMessage(report.messages.join(QLatin1Char('\n')));
}

// No selection is needed; this command acts on the whole photo list.
void deleteAllPhotosCommand(DeletionWindows& w) {
    MainWindow& main = *w.main;
    if (main.board().table(photos::kPhotoList).count() == 0) return;
    if (!w.photoConfirm->ask(QStringLiteral("确定删除全部相片吗？"), kDeleteAllMode)) return;
    clearPreview(main);
    QString problem;
    const bool ok = photos::deleteAllPhotos(main.board(), main.paths(), &problem);
    afterChange(main, kPhotos);
    // The problem text is shown only on failure, after afterChange has already redrawn the area.
    if (!ok) main.showMessage(problem);
}

// Collects what differs between music and lyrics: area index, table name, prompts, which confirm
// window (a pointer to a member of DeletionWindows) and the two delete functions.
struct AudioSide {
    int area;
    QString table;
    QString noSelection;
    QString question;
    QString allQuestion;
    DeleteConfirmWindow* DeletionWindows::*confirm;
    bool (*deleteOne)(Board&, const WorkPaths&, int, QString*);
    bool (*deleteAll)(Board&, const WorkPaths&, QString*);
};

const AudioSide& musicSide() {
    // Built once on the first call and reused by every later command.
    static const AudioSide side{kMusic,
                                audio::kMusicTable,
                                QStringLiteral("没有选中音乐文件！"),
                                QStringLiteral("确定删除这个音乐文件吗？"),
                                QStringLiteral("确定删除全部音乐文件吗？"),
                                &DeletionWindows::musicConfirm,
                                &audio::deleteSong,
                                &audio::deleteAllSongs};
    return side;
}

const AudioSide& lyricSide() {
    static const AudioSide side{kLyrics,
                                audio::kLyricTable,
                                QStringLiteral("没有选中歌词文件！"),
                                QStringLiteral("确定删除这个歌词文件吗？"),
                                QStringLiteral("确定删除全部歌词文件吗？"),
                                &DeletionWindows::lyricConfirm,
                                &audio::deleteLyric,
                                &audio::deleteAllLyrics};
    return side;
}

void deleteAudioCommand(DeletionWindows& w, const AudioSide& side) {
    MainWindow& main = *w.main;
    Board& b = main.board();
    if (b.table(side.table).count() == 0) return;
    // Only the single selected row is used; a negative row means nothing is selected.
    const int row = main.mediaArea(side.area)->selectedItem();
    if (row < 0) {
        main.showMessage(side.noSelection);
        return;
    }
    // The .* operator picks musicConfirm or lyricConfirm out of w according to the side.
    if (!(w.*side.confirm)->ask(side.question, kDeleteOneMode)) return;
    clearPreview(main);
    QString problem;
    const bool ok = side.deleteOne(b, main.paths(), row, &problem);
    afterChange(main, side.area);
    // The other side's tiles show binding state in their hints; its list
    // was updated with the tables.
    if (!ok && !problem.isEmpty()) main.showMessage(problem);
}

// "以相片时间长度为准" again, every other mark of the dialog cleared.
void resetAlbumLength(DeletionWindows& w) {
    // The main board's setting is written even when no album length dialog exists.
    w.main->board().setText(QStringLiteral("Edit_tongbu_shezhi"), QStringLiteral("sui_zhaopian_tongbu"));
    if (!w.albumLength) return;
    w.albumLength->board().setText(QStringLiteral("RadioButton1"), QStringLiteral("True"));
    if (auto* photoLength = w.albumLength->findChild<QRadioButton*>(QStringLiteral("suiRadioButton1")))
        photoLength->setChecked(true);
    // Every checkbox of the dialog is unchecked, not only chosen ones.
    for (QCheckBox* box : w.albumLength->findChildren<QCheckBox*>()) box->setChecked(false);
}

void deleteAllAudioCommand(DeletionWindows& w, const AudioSide& side) {
    MainWindow& main = *w.main;
    if (main.board().table(side.table).count() == 0) return;
    if (!(w.*side.confirm)->ask(side.allQuestion, kDeleteAllMode)) return;
    clearPreview(main);
    QString problem;
    const bool ok = side.deleteAll(main.board(), main.paths(), &problem);
    // Only a successful delete-all of music resets the album length; a lyric delete-all or a
    // failed one leaves it unchanged.
    if (ok && side.area == kMusic) resetAlbumLength(w);
    afterChange(main, side.area);
    if (!ok) main.showMessage(problem);
}

}  // namespace

void attachMediaDeletion(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    // Shared so that all six command lambdas see the same window set and it lives as long as any
    // registered command.
    auto w = std::make_shared<DeletionWindows>();
    w->main = main;
    w->albumLength = windows.albumLength.get();
    w->photoConfirm = keep(windows, std::make_unique<DeleteConfirmWindow>(QStringLiteral("TForm9"),
                                                                          QStringLiteral("删除相片"), main));
    w->musicConfirm = keep(windows, std::make_unique<DeleteConfirmWindow>(QStringLiteral("TForm12"),
                                                                          QStringLiteral("删除音乐"), main));
    w->lyricConfirm = keep(windows, std::make_unique<DeleteConfirmWindow>(QStringLiteral("TForm13"),
                                                                          QStringLiteral("删除歌词"), main));
    w->refillChoice = keep(windows, std::make_unique<RefillChoiceWindow>(main));
    w->refillPick = keep(windows, std::make_unique<RefillPickWindow>(main->board(), main));
    // Messages from the refill pick window appear through the main window's message box.
    w->refillPick->notify = [main](const QString& text) { main->showMessage(text); };
    RefillPickWindow* pick = w->refillPick;
    // The pick window pointer is captured so it can serve as the file dialog's parent.
    w->refillPick->chooseFile = [pick] {
        const QStringList files = chooseFiles(pick, QStringLiteral("添加相片"),
                                              QStringLiteral("添加相片文件(JPG) (*.[jJ][pP][gG])"), QString(), QString());
        return files.isEmpty() ? QString() : files.first();
    };

    main->setCommand(QString::fromUtf8(command::kDeletePhoto), [w] { deletePhotoCommand(*w); });
    main->setCommand(QString::fromUtf8(command::kDeleteAllPhotos), [w] { deleteAllPhotosCommand(*w); });
    main->setCommand(QString::fromUtf8(command::kDeleteMusic), [w] { deleteAudioCommand(*w, musicSide()); });
    main->setCommand(QString::fromUtf8(command::kDeleteAllMusic), [w] { deleteAllAudioCommand(*w, musicSide()); });
    main->setCommand(QString::fromUtf8(command::kDeleteLyric), [w] { deleteAudioCommand(*w, lyricSide()); });
    main->setCommand(QString::fromUtf8(command::kDeleteAllLyrics), [w] { deleteAllAudioCommand(*w, lyricSide()); });
}

}  // namespace kvm
