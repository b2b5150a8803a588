/*
 * Adapts a db::Query to Qt's model/view classes. QueryModel resolves each GridColumn to a query
 * field index on every reset, then turns the query's raw cell strings into display text,
 * alignment, fonts and colours. DataGrid owns one QueryModel and keeps the view's current row and
 * the query's 1-based recNo in step in both directions; syncing_ stops each direction from
 * triggering the other. Column lists and query swaps go through model resets, and after each reset
 * the grid selects the query's current record again.
 */
#include "DataGrid.h"

#include "Handlers.h"
#include "platform/db/Format.h"

#include <QAbstractItemDelegate>
#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>

namespace ui {

// ---- QueryModel --------------------------------------------------------------

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(db::Query* q)
{
    // The reset is opened before the query is swapped, so attached views never read rows of the
    // old query through the new pointer.
    beginResetModel();
    // Signals from the previous query must not reach this model once it shows another one.
    disconnect(resetConn_);
    disconnect(rowConn_);
    query_ = q;
    if (q) {
        resetConn_ = connect(q, &db::Query::reset, this, &QueryModel::queryReset);
        rowConn_ =
            connect(q, &db::Query::recordChanged, this, [this](int r) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); });
    }
    // Field indexes are recomputed for the new query while the reset is still open.
    refreshColumns();
    endResetModel();
}

void QueryModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    refreshColumns();
    endResetModel();
}

void QueryModel::refreshColumns()
{
    // Without an active query every column stays at -1, and displayText then shows empty text.
    fieldIndex_.assign(columns_.size(), -1);
    if (query_ && query_->isActive())
        for (size_t i = 0; i < columns_.size(); ++i) fieldIndex_[i] = query_->fieldIndex(columns_[i].field);
    // The guard avoids building index(-1, …) on an empty model.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // std::max keeps the last section at 0 when there are no columns.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void QueryModel::queryReset()
{
    // Repeats the mapping of refreshColumns inside a reset instead of sending change signals,
    // because a reset already makes views reread everything.
    beginResetModel();
    fieldIndex_.assign(columns_.size(), -1);
    if (query_ && query_->isActive())
        for (size_t i = 0; i < columns_.size(); ++i) fieldIndex_[i] = query_->fieldIndex(columns_[i].field);
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    // An inactive query shows no rows, and a table has no children under a valid parent.
    if (parent.isValid() || !query_ || !query_->isActive()) return 0;
    return query_->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

GridColumn column(const char* field, const char* title, int width, Qt::Alignment alignment, bool visible)
{
    // The brace list fills only the first four fields in declaration order, so the width is set
    // afterwards.
    GridColumn c{QString::fromUtf8(field), QString::fromUtf8(title), alignment, visible};
    c.width = width;
    return c;
}

std::vector<GridColumn> dayColumns(int width)
{
    std::vector<GridColumn> out;
    for (int d = 1; d <= 31; ++d) {
        // For example, d = 5 gives field "d5" titled "5".
        GridColumn c{QStringLiteral("d%1").arg(d), QString::number(d), Qt::AlignCenter};
        c.width = width;
        out.push_back(c);
    }
    return out;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when an edit hook is set (by DataGrid::setEditable) and its column
    // is marked editable.
    if (index.isValid() && editHook_ && columns_[size_t(index.column())].editable) f |= Qt::ItemIsEditable;
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !editHook_) return false;
    bool ok = false;
    // ok is set only after the hook returns, so an edit the hook refuses by throwing is not
    // reported as accepted.
    runHandler([&] {
        editHook_(index.row(), columns_[size_t(index.column())], value.toString());
        ok = true;
    });
    return ok;
}

QString QueryModel::displayText(int record, int column) const
{
    const int f = fieldIndex_[size_t(column)];
    if (f < 0 || !query_) return QString();
    // A null cell pointer means no value, shown as empty text.
    const char* c = query_->cell(record, f);
    if (!c) return QString();
    const QString& mask = columns_[size_t(column)].mask;
    switch (query_->fieldKind(f)) {
    case db::FieldKind::Integer:
        // Without a mask an integer is shown exactly as the query's text; with a mask it is parsed
        // as a double first.
        return mask.isEmpty() ? QString::fromLatin1(c) : db::formatMask(std::strtod(c, nullptr), mask);
    case db::FieldKind::Float:
    case db::FieldKind::Numeric:
        return mask.isEmpty() ? db::formatGeneral(std::strtod(c, nullptr)) : db::formatMask(std::strtod(c, nullptr), mask);
    case db::FieldKind::Date:
        // Only the first ten characters, the YYYY-MM-DD part, are parsed, so any time part is
        // ignored.
        return db::formatDate(QDate::fromString(QString::fromLatin1(c, 10), Qt::ISODate));
    case db::FieldKind::DateTime: {
        // Date-times are taken from the query's converted value rather than its raw text.
        const QVariant v = query_->value(record, f);
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case db::FieldKind::FixedText: {
        QString s = QString::fromUtf8(c);
        while (s.endsWith(u' ')) s.chop(1);
        return s;
    }
    default:
        return QString::fromUtf8(c);
    }
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const GridColumn& col = columns_[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.alignment);
    case Qt::FontRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // The style starts from the column's defaults, and the hook may change it for each record.
        CellStyle style;
        style.bold = col.bold;
        style.text = col.textColor;
        style.background = col.background;
        if (hook_) hook_(index.row(), col, style);
        if (role == Qt::FontRole) {
            // An empty variant lets the view use its own font.
            if (!style.bold) return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        const QColor& c = role == Qt::ForegroundRole ? style.text : style.background;
        // An invalid colour returns an empty variant, which leaves the view's standard colour.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only column titles are supplied; vertical header sections get no text.
    if (o != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    const GridColumn& col = columns_[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return col.title;
    case Qt::TextAlignmentRole:
        return titlesCentered_ ? QVariant(Qt::AlignCenter) : QVariant();
    case Qt::FontRole: {
        if (!titlesBold_) return {};
        QFont f;
        f.setBold(true);
        return f;
    }
    case Qt::ForegroundRole:
        return col.titleColor.isValid() ? QVariant(col.titleColor) : QVariant();
    default:
        return {};
    }
}

// ---- DataGrid ----------------------------------------------------------------

void setUpRecordView(QTableView* view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(false);
    // Rows are fixed at the font's height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setMinimumWidth(14);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    // the selected row stays visible when the grid loses the focus
    QPalette p = view->palette();
    // Copying the active highlight colours into the inactive group is what keeps the selection
    // visible without the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(p);
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    // The model is a member, so it lives exactly as long as the grid.
    QTableView::setModel(&model_);
    setUpRecordView(this);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (syncing_ || !cur.isValid() || !query() || !query()->isActive()) return;
        syncing_ = true;
        // recNo counts from 1 and view rows from 0. syncing_ keeps the query's currentChanged
        // signal from running followQuery back into the view.
        query()->setRecNo(cur.row() + 1);
        syncing_ = false;
    });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset loses the view's selection, so the query's current record is selected again.
        if (query() && query()->isActive()) followQuery(query()->recNo());
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit recordDoubleClicked();
    });
}

void DataGrid::setQuery(db::Query* q)
{
    // The old query's currentChanged must stop moving this grid before the model switches.
    disconnect(currentConn_);
    model_.setQuery(q);
    if (q) {
        currentConn_ = connect(q, &db::Query::currentChanged, this, &DataGrid::followQuery);
        // An inactive query leaves nothing selected until its reset arrives.
        if (q->isActive()) followQuery(q->recNo());
    }
}

void DataGrid::followQuery(int recNo)
{
    if (syncing_) return;
    syncing_ = true;
    // A recNo of 0 or past the last row, for example on an empty query, clears the selection
    // instead.
    if (recNo >= 1 && recNo <= model_.rowCount()) {
        // The current column is kept; it is 0 when there is no current index (column -1).
        const int col = std::max(0, currentIndex().column());
        const QModelIndex idx = model_.index(recNo - 1, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
    }
    syncing_ = false;
}

void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    model_.setColumns(std::move(columns));
    for (int i = 0; i < int(model_.columns().size()); ++i) {
        const GridColumn& c = model_.columns()[size_t(i)];
        // Visibility and width are applied after the model reset, once the view has its sections;
        // a width of 0 keeps the current one.
        setColumnHidden(i, !c.visible);
        if (c.width > 0) setColumnWidth(i, c.width);
    }
}

void DataGrid::commitTyping()
{
    if (!isEditing()) return;
    // The first visible direct child of the viewport is taken as the open editor. commitData
    // passes its text to setData, and closeEditor ends the editing state.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible()) {
            emit itemDelegate()->commitData(editor);
            emit itemDelegate()->closeEditor(editor);
            return;
        }
}

void DataGrid::setEditable(QueryModel::EditHook hook)
{
    model_.setEditHook(std::move(hook));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Cell selection lets a single cell become current for typing.
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

int DataGrid::columnIndex(const QString& field) const
{
    // columns() exists only as non-const; the list is only read here.
    const auto& cols = const_cast<QueryModel&>(model_).columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void DataGrid::setColumnShown(int i, bool shown)
{
    // The model's flag is kept in step with the view, so code reading columns() sees what is
    // shown.
    model_.columns()[size_t(i)].visible = shown;
    setColumnHidden(i, !shown);
}

void DataGrid::setTitlesBoldCentered(bool on)
{
    model_.setTitlesBold(on);
    model_.setTitlesCentered(on);
}

void DataGrid::fitColumnsToContents()
{
    resizeColumnsToContents();
    // Adds 12 pixels of room to each fitted width and caps it at 420.
    for (int i = 0; i < model_.columnCount(); ++i) setColumnWidth(i, std::min(columnWidth(i) + 12, 420));
}

} // namespace ui
