/*
 * Names the fixed working folders and scratch files below the program folder and runs the start
 * and exit clean-ups over them. Both clean-ups delete the same scratch files, purge the same
 * export folders and remove the "folder/" copy named in folder.ini; start also removes and
 * recreates the thumbnail folders, while exit removes whole parent folders instead.
 * isInsideWorkingFolders compares resolved paths so that a save target that these clean-ups would
 * wipe can be spotted.
 */
#include "core/working_tree.h"

#include <QDir>
#include <QFileInfo>

#include "core/folder_ops.h"
#include "core/ini_file.h"
#include "core/work_paths.h"

namespace kvm {
namespace tree {

QStringList thumbnailFolders() {
    return {QStringLiteral("smxcwjj/tp_wj/tp_slt_1/"), QStringLiteral("smxcwjj/tp_wj/tp_slt_2/"),
            QStringLiteral("smxcwjj/tp_wj/tp_slt_3/")};
}

QStringList startRemovedFolders() {
    return {QStringLiteral("smxcwjj/tp_wjj/tp_wjj/"), QStringLiteral("smxcwjj/tp_wjj/pic/"),
            QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/"),
            QStringLiteral("smxcwjj/wj_yl_xg_1/")};
}

QStringList exitRemovedFolders() {
    return {QStringLiteral("smxcwjj/tp_wj/"), QStringLiteral("smxcwjj/tp_wjj/"),
            QStringLiteral("smxcwjj/wj_0_or_2/wjj_00_j_y/"),
            QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/"),
            QStringLiteral("smxcwjj/wj_yl_xg_1/")};
}

QStringList transientFiles() {
    return {
        QStringLiteral("smxcwjj/tp_slt_tp_0_1.png"),
        QStringLiteral("smxcwjj/tp_load/tp_load_1.rar"),
        QStringLiteral("smxcwjj/tp_load/tp_load_1_1.rar"),
        QStringLiteral("smxcwjj/tp_load/tp_load_1_2.rar"),
        QStringLiteral("smxcwjj/tp_load/tp_load_1_2_1.rar"),
        QStringLiteral("smxcwjj/wj_0_or_1/wj_1_jy.rar"),
        QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p2.rar"),
        QStringLiteral("smxcwjj/tp_load/tp_load_0.rar"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_0_02.rar"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_0_12.rar"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_0_0.png"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_0_1.png"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_1_02.rar"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_1_12.rar"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_1_0.png"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_1_1.png"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_tp_02.rar"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0.png"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0_12.rar"),
        QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0_1.png"),
    };
}

QStringList exportFolders() {
    return {QStringLiteral("pictrue/"), QStringLiteral("tupian/"),    QStringLiteral("yinyue/"),
            QStringLiteral("mp3/"),     QStringLiteral("geci/"),      QStringLiteral("lrc/"),
            QStringLiteral("file/"),    QStringLiteral("start vcd/"), QStringLiteral("start svcd/"),
            QStringLiteral("start dvd/"), QStringLiteral("run/")};
}

}  // namespace tree

// Empty names, "." and "..", and any name with a separator of either kind are refused, so the name
// is one entry directly below its folder; "../x" fails on its slash.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString exportFolderIniValue(const WorkPaths& paths) {
    return IniFile::load(paths.path(QStringLiteral("folder/folder.ini")))
        .value(QStringLiteral("folder"), QStringLiteral("folder"));
}

namespace {

// The canonical form of a path that may not exist yet: the nearest existing
// folder above it resolved, the rest appended as written.
QString resolvedPath(const QString& path) {
    // rest collects the trailing components that do not exist yet, each with its leading slash.
    QString rest;
    QString at = QDir::cleanPath(QDir(path).absolutePath());
    // Walks up one component at a time: for /a/b/new/x.txt with only /a/b existing, at ends as
    // /a/b and rest as /new/x.txt.
    while (!QFileInfo::exists(at)) {
        const int slash = at.lastIndexOf(QLatin1Char('/'));
        // With no slash left, or only the root one, nothing on the way exists, so the cleaned
        // input comes back unresolved.
        if (slash <= 0) return QDir::cleanPath(path);
        rest = at.mid(slash) + rest;
        at = at.left(slash);
    }
    // canonicalFilePath follows symbolic links; when it yields an empty string the existing path
    // is kept as found.
    const QString canonical = QFileInfo(at).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? at : canonical) + rest);
}

bool isAtOrBelow(const QString& path, const QString& folder) {
    // Comparing against the folder plus a slash keeps a sibling such as "smxcwjj2" from counting
    // as inside "smxcwjj".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

bool isInsideWorkingFolders(const WorkPaths& paths, const QString& path) {
    // Both sides go through resolvedPath, so a relative spelling or a link on either side still
    // compares equal.
    const QString target = resolvedPath(path);
    QStringList folders{QStringLiteral("smxcwjj"), QStringLiteral("folder")};
    folders += tree::exportFolders();
    for (const QString& f : folders)
        if (isAtOrBelow(target, resolvedPath(paths.path(f)))) return true;
    return false;
}

static void removeFolderCopy(const WorkPaths& paths) {
    const QString value = exportFolderIniValue(paths);
    // An empty or path-like ini value removes nothing, so neither "folder/" itself nor anything
    // outside it can be removed here.
    if (isPlainFileName(value)) removeTree(paths.path(QStringLiteral("folder/") + value));
}

static void deleteTransientFiles(const WorkPaths& paths) {
    for (const QString& f : tree::transientFiles()) deleteFileIfPresent(paths.path(f));
}

static void purgeExportFolders(const WorkPaths& paths) {
    for (const QString& f : tree::exportFolders()) purgeMedia(paths.path(f));
}

QStringList cleanWorkingTreeAtStart(const WorkPaths& paths, const std::function<void()>& pump) {
    QStringList failed;
    // Each thumbnail folder is removed and then created again, so it starts empty; one that
    // createFolderPatiently cannot make goes into failed while the remaining steps still run.
    for (const QString& f : tree::thumbnailFolders()) {
        removeTree(paths.path(f));
        if (!createFolderPatiently(paths.path(f), 20, pump)) failed << paths.path(f);
    }
    // These folders are only removed here, not created again.
    for (const QString& f : tree::startRemovedFolders()) removeTree(paths.path(f));
    deleteTransientFiles(paths);
    purgeExportFolders(paths);
    removeFolderCopy(paths);
    return failed;
}

// Unlike the start, no thumbnail folder is recreated and no failure is collected for the caller.
void cleanWorkingTreeAtExit(const WorkPaths& paths) {
    for (const QString& f : tree::exitRemovedFolders()) removeTree(paths.path(f));
    deleteTransientFiles(paths);
    purgeExportFolders(paths);
    removeFolderCopy(paths);
}

}  // namespace kvm
