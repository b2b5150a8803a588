#pragma once
// DataGrid: a read-only grid over a db::Query, the way the old data-aware grid worked.
// Columns come from a list (field, title, alignment, visible); the grid's current row and the
// query's recNo follow each other both ways; whole rows are selected and stay visibly selected
// when the grid loses the focus; a window may restyle single cells through a drawing hook.
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <functional>
#include <vector>

namespace ui {

struct GridColumn {
    QString field; // query field shown, matched without regard to case
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    QColor textColor; // invalid: the standard colours
    QColor titleColor;
    QColor background;
    bool bold = false;
    int width = 0; // pixels; 0 leaves the grid's default
    QString mask; // display mask of a number ("#0.00"); empty: its default form
    bool editable = false; // an editable grid lets this column be typed into
};

// A column `width` pixels wide.
GridColumn column(const char* field, const char* title, int width, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                  bool visible = true);

// The 31 day columns d1 … d31 of the timesheet windows, titled "1" … "31", centred.
std::vector<GridColumn> dayColumns(int width = 28);

// The look and behaviour every grid of records has: whole rows selected one at a time, read-only
// cells, fixed row heights, and the selected row still shown when the grid loses the focus.
void setUpRecordView(QTableView* view);

// What the drawing hook may change for one cell before it is painted.
struct CellStyle {
    bool bold = false;
    QColor text; // invalid: unchanged
    QColor background; // invalid: unchanged
};

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using DrawCellHook = std::function<void(int record, const GridColumn& column, CellStyle& style)>;

    explicit QueryModel(QObject* parent = nullptr);
    void setQuery(db::Query* q);
    db::Query* query() const { return query_; }
    void setColumns(std::vector<GridColumn> columns);
    std::vector<GridColumn>& columns() { return columns_; }
    void setTitlesBold(bool bold) { titlesBold_ = bold; }
    void setTitlesCentered(bool centered) { titlesCentered_ = centered; }
    void setDrawCellHook(DrawCellHook hook) { hook_ = std::move(hook); }
    void refreshColumns(); // after changing columns() in place
    // Editing in place (table mode of the query): a typed value is written into the record at once.
    // The hook turns the typed text into the field's value or throws a message for the user.
    using EditHook = std::function<void(int record, const GridColumn& column, const QString& typed)>;
    void setEditHook(EditHook hook) { editHook_ = std::move(hook); }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // The text a cell shows: numbers in their default form, dates DD.MM.YYYY, fixed text trimmed.
    QString displayText(int record, int column) const;

private:
    void queryReset();
    db::Query* query_ = nullptr;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_; // per column, the query field (or -1)
    bool titlesBold_ = false, titlesCentered_ = false;
    DrawCellHook hook_;
    EditHook editHook_;
    QMetaObject::Connection resetConn_, rowConn_;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Links the grid to a query (the old data source); nullptr unlinks.
    void setQuery(db::Query* q);
    db::Query* query() const { return model_.query(); }

    void setColumns(std::vector<GridColumn> columns);
    GridColumn& column(int i) { return model_.columns()[size_t(i)]; }
    int columnIndex(const QString& field) const;
    void setColumnShown(int i, bool shown);
    void refreshColumns() { model_.refreshColumns(); }
    void setTitlesBoldCentered(bool on);
    void setDrawCellHook(QueryModel::DrawCellHook hook) { model_.setDrawCellHook(std::move(hook)); }
    // Lets the editable columns be typed into; the hook writes each typed value.
    void setEditable(QueryModel::EditHook hook);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Writes a value still being typed in a cell and closes its editor.
    void commitTyping();
    QueryModel& model() { return model_; }

    // Widths from the titles and the rows shown.
    void fitColumnsToContents();

signals:
    void recordDoubleClicked(); // a double click on a record (not on a title)

private:
    void followQuery(int recNo);
    QueryModel model_;
    QMetaObject::Connection currentConn_;
    bool syncing_ = false;
};

} // namespace ui
