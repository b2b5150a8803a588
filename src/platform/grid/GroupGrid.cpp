/*
 * Shows a query's records in sections, one per grouping value. GroupModel wraps a ui::QueryModel.
 * Each time the query resets, its data changes, or the group or footer settings change, regroup
 * rebuilds three tables from the query: the shown rows, the groups with their sums, and the row of
 * each record. GroupGrid is a table view over that model. It keeps the selected row and the
 * query's current record in step both ways, using syncing_ so that neither side echoes the other.
 * After every reset it lays each header row out again as one spanned cell.
 */
#include "GroupGrid.h"

#include "platform/db/Format.h"

#include <QFont>
#include <QHeaderView>

#include <algorithm>
#include <map>

namespace grid {

namespace {
const QColor kGroupBackground(232, 232, 232);
const QColor kFooterBackground(246, 246, 246);

QFont boldFont()
{
    QFont f;
    f.setBold(true);
    return f;
}
} // namespace

// ---- GroupModel ---------------------------------------------------------------

GroupModel::GroupModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The records' model tells when its rows change; the sections are laid out anew each time.
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // Regrouping between the begin and end of the reset means views never read rows_ while it is
    // half built.
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
        regroup();
        endResetModel();
    });
    // Every cell is reported changed because a new value can change any group's footer sum.
    connect(&source_, &QAbstractItemModel::dataChanged, this, [this] {
        regroup(); // a changed value may move a sum; the rows stay where they are
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    // The header's texts are the source's, so its change notices are passed on unchanged.
    connect(&source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

void GroupModel::setQuery(db::Query* q) { source_.setQuery(q); }

void GroupModel::setColumns(std::vector<ui::GridColumn> columns) { source_.setColumns(std::move(columns)); }

void GroupModel::setGroupField(const QString& field)
{
    beginResetModel();
    groupField_ = field;
    regroup();
    endResetModel();
}

void GroupModel::setFooter(const QString& labelField, const QString& label, const QString& sumField)
{
    beginResetModel();
    labelField_ = labelField;
    label_ = label;
    sumField_ = sumField;
    regroup();
    endResetModel();
}

// Case-insensitive, and the first match wins; -1 when no column shows the field.
int GroupModel::columnOf(const QString& field) const
{
    const auto& cols = const_cast<ui::QueryModel&>(source_).columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Trace: group values "A ", "B", "A" give groups A (records 0 and 2) and B (record 1). The rows
// are Header A, R0, R2, Footer A, Header B, R1, Footer B, and recordRow_ is [1, 5, 2].
void GroupModel::regroup()
{
    rows_.clear();
    groups_.clear();
    recordRow_.clear();
    db::Query* q = source_.query();
    // With no active query the model is left with no rows.
    if (!q || !q->isActive()) return;
    const int n = q->recordCount();
    // An unknown group field puts every record into one group with an empty value.
    const int gf = q->fieldIndex(groupField_), sf = sumField_.isEmpty() ? -1 : q->fieldIndex(sumField_);

    // records of each group, groups in the order their values first appear
    std::map<QString, int> groupOf;
    // members[g] lists group g's record numbers. groupOf maps a value to its group's index, which
    // is the group count at the time the value first appears, so groups keep their
    // first-appearance order.
    std::vector<std::vector<int>> members;
    for (int r = 0; r < n; ++r) {
        QString v = gf < 0 ? QString() : q->text(r, gf);
        while (v.endsWith(u' ')) v.chop(1);
        // emplace keeps the existing index for a value already seen.
        auto [it, added] = groupOf.emplace(v, int(groups_.size()));
        if (added) {
            groups_.push_back({v});
            members.emplace_back();
        }
        Group& g = groups_[size_t(it->second)];
        members[size_t(it->second)].push_back(r);
        ++g.records;
        if (sf >= 0) g.sum += q->value(r, sf).toDouble();
    }
    // Each record gets a row below, so the -1 default only covers records that are not laid out.
    recordRow_.assign(size_t(n), -1);
    for (size_t g = 0; g < groups_.size(); ++g) {
        rows_.push_back({RowKind::Header, int(g), -1});
        for (int r : members[g]) {
            recordRow_[size_t(r)] = int(rows_.size());
            rows_.push_back({RowKind::Record, int(g), r});
        }
        rows_.push_back({RowKind::Footer, int(g), -1});
    }
}

int GroupModel::rowOfRecord(int record) const { return record >= 0 && record < int(recordRow_.size()) ? recordRow_[size_t(record)] : -1; }

int GroupModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int GroupModel::columnCount(const QModelIndex& parent) const { return source_.columnCount(parent); }

// A header row gives its group value for every column; the grid spans it across the row. When the
// label and sum fields share a column, the label is shown.
QString GroupModel::displayText(int row, int column) const
{
    const Row& r = rows_[size_t(row)];
    switch (r.kind) {
    case RowKind::Record:
        return source_.displayText(r.record, column);
    case RowKind::Header:
        return groups_[size_t(r.group)].value;
    case RowKind::Footer: {
        if (column == columnOf(labelField_)) return label_;
        if (!sumField_.isEmpty() && column == columnOf(sumField_)) {
            const QString& mask = const_cast<ui::QueryModel&>(source_).columns()[size_t(column)].mask;
            const double sum = groups_[size_t(r.group)].sum;
            // The sum is formatted with the sum column's mask, so footers read like that column's
            // cells.
            return mask.isEmpty() ? db::formatGeneral(sum) : db::formatMask(sum, mask);
        }
        return QString();
    }
    }
    return QString();
}

QVariant GroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[size_t(index.row())];
    // Record rows take every role but display from the source, at the source's own record row.
    if (r.kind == RowKind::Record) {
        if (role == Qt::DisplayRole) return displayText(index.row(), index.column());
        return source_.data(source_.index(r.record, index.column()), role);
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::FontRole:
        return boldFont();
    case Qt::BackgroundRole:
        return r.kind == RowKind::Header ? kGroupBackground : kFooterBackground;
    case Qt::TextAlignmentRole:
        if (r.kind == RowKind::Header) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        // Footer cells line up with their column's records; header text always sits on the left.
        return QVariant::fromValue(const_cast<ui::QueryModel&>(source_).columns()[size_t(index.column())].alignment);
    default:
        return {};
    }
}

QVariant GroupModel::headerData(int section, Qt::Orientation o, int role) const { return source_.headerData(section, o, role); }

// Group rows are enabled but not selectable, so clicking one does not move the selection.
Qt::ItemFlags GroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return Qt::NoItemFlags;
    return rows_[size_t(index.row())].kind == RowKind::Record ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

// ---- GroupGrid ----------------------------------------------------------------

GroupGrid::GroupGrid(QWidget* parent) : QTableView(parent)
{
    QTableView::setModel(&model_);
    ui::setUpRecordView(this);

    // Rows are 0-based and recNo is 1-based. syncing_ stops the query's currentChanged from
    // calling followQuery back while this change is being made.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (syncing_ || !cur.isValid() || !query() || !query()->isActive()) return;
        const int record = model_.recordOfRow(cur.row());
        if (record < 0) return;
        syncing_ = true;
        query()->setRecNo(record + 1);
        syncing_ = false;
    });
    // A reset moves the header rows, so their spans and the selected row are set again.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        layOutGroupRows();
        if (query() && query()->isActive()) followQuery(query()->recNo());
    });
}

void GroupGrid::setQuery(db::Query* q)
{
    // Drops the old query's currentChanged connection, so that query no longer moves this grid.
    disconnect(currentConn_);
    model_.setQuery(q);
    if (q) {
        currentConn_ = connect(q, &db::Query::currentChanged, this, &GroupGrid::followQuery);
        if (q->isActive()) followQuery(q->recNo());
    }
}

void GroupGrid::followQuery(int recNo)
{
    if (syncing_) return;
    syncing_ = true;
    const int row = model_.rowOfRecord(recNo - 1);
    if (row >= 0) {
        // Keeps the current cell's column, or 0 when there is no current cell.
        const int col = std::max(0, currentIndex().column());
        const QModelIndex idx = model_.index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        // When the current record has no row, the selection is cleared.
        selectionModel()->clearSelection();
    }
    syncing_ = false;
}

// A group's header row is one cell from the first shown column to the last.
void GroupGrid::layOutGroupRows()
{
    // Old spans are cleared because header rows move with each regroup.
    clearSpans();
    int first = 0;
    while (first < model_.columnCount() && isColumnHidden(first)) ++first;
    // The span runs to the last column. Example: with 5 columns and column 0 hidden, first is 1
    // and span is 4. A span under 2 needs no merging.
    const int span = model_.columnCount() - first;
    if (span < 2) return;
    for (int r = 0; r < model_.rowCount(); ++r)
        if (model_.rowKind(r) == GroupModel::RowKind::Header) setSpan(r, first, 1, span);
}

void GroupGrid::setColumns(std::vector<ui::GridColumn> columns)
{
    model_.setColumns(std::move(columns));
    for (int i = 0; i < int(model_.columns().size()); ++i) {
        const ui::GridColumn& c = model_.columns()[size_t(i)];
        setColumnHidden(i, !c.visible);
        // A width of 0 or less leaves the view's own width.
        if (c.width > 0) setColumnWidth(i, c.width);
    }
    layOutGroupRows();
}

int GroupGrid::columnIndex(const QString& field) const
{
    const auto& cols = const_cast<GroupModel&>(model_).columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Updates the column's visible flag as well, and lays out the spans again, because the first shown
// column may have changed.
void GroupGrid::setColumnShown(int i, bool shown)
{
    model_.columns()[size_t(i)].visible = shown;
    setColumnHidden(i, !shown);
    layOutGroupRows();
}

// One switch sets both bold and centred titles.
void GroupGrid::setTitlesBoldCentered(bool on)
{
    model_.setTitlesBold(on);
    model_.setTitlesCentered(on);
}

} // namespace grid
