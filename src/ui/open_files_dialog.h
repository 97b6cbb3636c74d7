#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kvm {

// The open dialog of the add commands: several existing files matching
// `pattern` (shown to the user by the filter's name only), starting on
// `preselected` when given, else in `startFolder` when it exists, else in
// the home folder. Empty when cancelled.
QStringList chooseFiles(QWidget* parent, const QString& title, const QString& filter, const QString& preselected,
                        const QString& startFolder);

}  // namespace kvm
