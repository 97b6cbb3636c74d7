#pragma once

#include <QString>
#include <QStringList>

namespace kvm::albumfile {

// "$XDG_STATE_HOME/Kalvimo2017/" (by default ~/.local/state/Kalvimo2017/):
// the recovery file and the list of recent albums live here.
QString stateFolder();
QString recoveryFile();
// The album file the recovery file belongs to (empty: never saved).
QString recoveredAlbumPath();
void setRecoveredAlbumPath(const QString& albumPath);
void removeRecovery();

// The last eight albums opened or saved, the newest first; files that are
// gone are left out.
QStringList recentAlbums();
void rememberAlbum(const QString& albumPath);

}  // namespace kvm::albumfile
