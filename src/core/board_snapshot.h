#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace kvm {

class Board;

// The rows of some tables and the texts of some fields of a board, taken
// before a command that writes files, so a command that fails half way can
// put the album back as it was instead of keeping rows whose files are
// missing.
class BoardSnapshot {
public:
    BoardSnapshot(Board& board, const QStringList& tables, const QStringList& fields = {});
    void restore();

private:
    Board& board_;
    std::vector<std::pair<QString, std::vector<QStringList>>> tables_;
    std::vector<std::pair<QString, QString>> fields_;
};

}  // namespace kvm
