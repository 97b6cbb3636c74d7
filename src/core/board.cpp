/*
 * Board keeps a window's named text fields, its tables of string rows and its named line lists;
 * tables made through table() share the board's revision counter. Each change to a table's rows
 * goes through changed(), which bumps that counter and calls onChanged. setText calls a field's
 * handler only when the text really changes. number and parseDecimal accept only an optional sign
 * followed by ASCII digits, with surrounding whitespace trimmed.
 */
#include "core/board.h"

namespace kvm {

NotANumber::NotANumber(const QString& fieldName, const QString& fieldText)
    : std::runtime_error(QStringLiteral("field %1 holds \"%2\", which is not a decimal integer")
                             .arg(fieldName, fieldText)
                             .toStdString()),
      field(fieldName),
      text(fieldText) {}

void Table::clear() {
    rows_.clear();
    changed();
}

int Table::addRow(const QStringList& cells) {
    rows_.push_back(cells);
    changed();
    return count() - 1;
}

void Table::insertRow(int index, const QStringList& cells) {
    if (index < 0 || index > count()) throw std::out_of_range("Table::insertRow");
    rows_.insert(rows_.begin() + index, cells);
    changed();
}

void Table::deleteRow(int index) {
    if (index < 0 || index >= count()) throw std::out_of_range("Table::deleteRow");
    rows_.erase(rows_.begin() + index);
    changed();
}

QString Table::cell(int rowIndex, int column) const {
    if (rowIndex < 0 || rowIndex >= count()) throw std::out_of_range("Table::cell");
    const QStringList& r = rows_[static_cast<size_t>(rowIndex)];
    return column >= 0 && column < r.size() ? r[column] : QString();
}

void Table::setCell(int rowIndex, int column, const QString& text) {
    if (rowIndex < 0 || rowIndex >= count() || column < 0) throw std::out_of_range("Table::setCell");
    QStringList& r = rows_[static_cast<size_t>(rowIndex)];
    while (r.size() <= column) r.append(QString());
    if (r[column] == text) return;
    r[column] = text;
    changed();
}

void Table::changed() {
    if (revision_) ++*revision_;
    if (onChanged) onChanged();
}

Board::Board(QString windowName) : windowName_(std::move(windowName)) {}

void Board::define(const QString& field, const QString& designText) { fields_.insert(field, designText); }

QString Board::text(const QString& field) const { return fields_.value(field); }

void Board::setText(const QString& field, const QString& text) {
    auto it = fields_.find(field);
    if (it != fields_.end() && it.value() == text) return;
    // A new field set to empty is stored without calling its handler, since it already read as
    // empty.
    if (it == fields_.end() && text.isEmpty()) {
        fields_.insert(field, text);
        return;  // an undefined field already reads as empty
    }
    fields_.insert(field, text);
    auto h = handlers_.constFind(field);
    if (h != handlers_.constEnd() && h.value()) {
        auto handler = h.value();  // copy: the handler may replace itself
        handler(text);
    }
}

void Board::onChange(const QString& field, std::function<void(const QString&)> handler) {
    handlers_.insert(field, std::move(handler));
}

int Board::number(const QString& field) const {
    long long v = 0;
    const QString t = text(field);
    // Empty text, non-digits and values outside int throw, e.g. "3000000000".
    if (!parseDecimal(t, &v) || v < INT_MIN || v > INT_MAX) throw NotANumber(field, t);
    return static_cast<int>(v);
}

void Board::setNumber(const QString& field, long long value) { setText(field, QString::number(value)); }

Table& Board::table(const QString& name) {
    // table() creates a missing table on first use; findTable never creates one.
    auto& slot = tables_[name];
    if (!slot) {
        slot = std::make_unique<Table>();
        // Every table points at the board's counter, so the revision counts changes across all of
        // them.
        slot->revision_ = &revision_;
    }
    return *slot;
}

QStringList Board::fieldNames() const { return fields_.keys(); }

QStringList Board::tableNames() const {
    QStringList names;
    for (const auto& entry : tables_) names << entry.first;
    return names;
}

QStringList Board::lineListNames() const {
    QStringList names;
    for (const auto& entry : lines_) names << entry.first;
    return names;
}

const Table* Board::findTable(const QString& name) const {
    auto it = tables_.find(name);
    return it == tables_.end() ? nullptr : it->second.get();
}

QStringList& Board::lines(const QString& name) { return lines_[name]; }

bool parseDecimal(const QString& text, long long* value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) i = 1;
    // A sign with no digits, such as "-", is not a number.
    if (i == t.size()) return false;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) return false;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    // toLongLong fails when the digits overflow a long long, e.g. twenty nines.
    if (!ok) return false;
    *value = v;
    return true;
}

}  // namespace kvm
