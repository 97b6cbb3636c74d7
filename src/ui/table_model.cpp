#include "ui/table_model.h"

#include <QPointer>
#include <QTimer>

#include "core/board.h"

namespace kvm {

TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
    // A table changes cell by cell during an import; one reset per turn of
    // the event loop is enough for the view.
    // The table and the model die in either order (a window's board goes
    // before the views it parents), so neither side touches the other in
    // its destructor: the table's notice only reaches a model still alive.
    QPointer<TableModel> self(this);
    table_.onChanged = [self] {
        if (!self || self->pending_) return;
        self->pending_ = true;
        QTimer::singleShot(0, self, [self] {
            if (self && self->pending_) self->refresh();
        });
    };
}

TableModel::~TableModel() = default;

void TableModel::refresh() {
    pending_ = false;
    beginResetModel();
    endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.count(); }

int TableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    int columns = static_cast<int>(table_.captions.size());
    for (int r = 0; r < table_.count(); ++r) columns = std::max(columns, static_cast<int>(table_.row(r).size()));
    return columns;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= table_.count()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return table_.cell(index.row(), index.column());
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section < table_.captions.size()) return table_.captions.at(section);
    if (orientation == Qt::Vertical) return section + 1;
    return {};
}

}  // namespace kvm
