#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kvm {

class WorkPaths;

// The fixed names of the working folder tree under "smxcwjj/" and of the
// optional export folders beside the executable.
namespace tree {

// Thumbnail folders of the photo, music and lyric tiles.
QStringList thumbnailFolders();
// Working folders emptied at start (created again by whoever fills them).
QStringList startRemovedFolders();
// Working folders removed at exit.
QStringList exitRemovedFolders();
// Scratch files of thumbnail makers and production, deleted at start and exit.
QStringList transientFiles();
// Export folders whose media files are purged at start and exit.
QStringList exportFolders();

}  // namespace tree

// True when `path` (existing or not) lies in a folder that the start or exit
// clean-up empties: everything under "smxcwjj/", the export folders and
// "folder/". Symbolic links on the way are followed, so another name for the
// same place is caught too. Whatever is saved there is lost at the next clean-up.
bool isInsideWorkingFolders(const WorkPaths& paths, const QString& path);

// Reads "folder/folder.ini", section "folder", key "folder". The value names
// the copy of the first photo below "folder/"; only a plain file name is
// accepted, so an edited ini cannot point the clean-up outside "folder/".
QString exportFolderIniValue(const WorkPaths& paths);
bool isPlainFileName(const QString& name);

// Steps 4-8 of start-up: fresh thumbnail folders, working folders removed,
// scratch files deleted, export folders purged, the "folder/" copy removed.
// Returns the thumbnail folders that could not be created (empty on success).
QStringList cleanWorkingTreeAtStart(const WorkPaths& paths, const std::function<void()>& pump = {});

// The exit clean-up: the working folders and files go, the export folders
// are purged. Missing files are skipped; nothing is reported.
void cleanWorkingTreeAtExit(const WorkPaths& paths);

}  // namespace kvm
