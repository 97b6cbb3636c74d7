#pragma once

#include <vector>

namespace kvm::effects {

// When an editor's preview run is over: once every effect it plays has
// finished at least once. Counting the rows that wait at one moment is not
// enough, since an effect that starts later waits too while an earlier one
// has just finished.
class PreviewRun {
public:
    PreviewRun() = default;
    // A run over `rows` effects; `onlyRow` >= 0 plays that row alone.
    PreviewRun(int rows, int onlyRow) : done_(size_t(rows > 0 ? rows : 0), onlyRow >= 0) {
        if (onlyRow >= 0 && onlyRow < rows) done_[size_t(onlyRow)] = false;
    }
    void finished(int row) {
        if (row >= 0 && row < int(done_.size())) done_[size_t(row)] = true;
    }
    bool over() const {
        if (done_.empty()) return false;
        for (bool d : done_)
            if (!d) return false;
        return true;
    }

private:
    std::vector<bool> done_;
};

}  // namespace kvm::effects
