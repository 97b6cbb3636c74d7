#pragma once

#include <QAbstractTableModel>

namespace kvm {

class Table;

// Shows a board table in a Qt view; the table stays the only copy of the data.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(Table& table, QObject* parent = nullptr);
    ~TableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Tells the views the table changed.
    void refresh();

private:
    Table& table_;
    bool pending_ = false;
};

}  // namespace kvm
