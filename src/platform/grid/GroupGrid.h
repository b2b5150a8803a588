#pragma once
// GroupGrid: a read-only grid over a db::Query whose records are shown in sections, one for each
// value of a grouping field, in the order the values first appear: a header row with the value,
// the group's records, and a footer row with a label under one column and, under another, the sum
// of that column over the group's records. Columns, masks, colours and the cell-drawing hook are
// those of the data grid (ui::GridColumn). Whole rows are selected; the selected record and the
// query's current record follow each other both ways; header and footer rows cannot be selected.
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace grid {

class GroupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowKind { Header, Record, Footer };

    explicit GroupModel(QObject* parent = nullptr);

    void setQuery(db::Query* q);
    db::Query* query() const { return source_.query(); }
    void setColumns(std::vector<ui::GridColumn> columns);
    std::vector<ui::GridColumn>& columns() { return source_.columns(); }
    void refreshColumns() { source_.refreshColumns(); }
    void setTitlesBold(bool bold) { source_.setTitlesBold(bold); }
    void setTitlesCentered(bool centered) { source_.setTitlesCentered(centered); }
    void setDrawCellHook(ui::QueryModel::DrawCellHook hook) { source_.setDrawCellHook(std::move(hook)); }

    // Records are grouped by the values of this field (compared as shown, trailing blanks dropped).
    void setGroupField(const QString& field);
    // The footer row of each group: `label` under the column of labelField, the sum of sumField's
    // values (empty ones count 0) under the column of sumField.
    void setFooter(const QString& labelField, const QString& label, const QString& sumField);

    // Rows as shown.
    RowKind rowKind(int row) const { return rows_[size_t(row)].kind; }
    int recordOfRow(int row) const { return rows_[size_t(row)].record; } // 0-based; -1 for group rows
    int rowOfRecord(int record) const; // -1 when absent
    int groupOfRow(int row) const { return rows_[size_t(row)].group; }

    int groupCount() const { return int(groups_.size()); }
    QString groupValue(int group) const { return groups_[size_t(group)].value; }
    double groupSum(int group) const { return groups_[size_t(group)].sum; }
    int groupRecordCount(int group) const { return groups_[size_t(group)].records; }

    // The text a cell shows (records as the data grid shows them; group rows their value, label, sum).
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void regroup();
    int columnOf(const QString& field) const;
    struct Row {
        RowKind kind;
        int group;
        int record;
    };
    struct Group {
        QString value;
        double sum = 0;
        int records = 0;
    };
    ui::QueryModel source_; // the records' texts and styles
    QString groupField_, labelField_, label_, sumField_;
    std::vector<Row> rows_;
    std::vector<Group> groups_;
    std::vector<int> recordRow_;
};

class GroupGrid : public QTableView {
    Q_OBJECT
public:
    explicit GroupGrid(QWidget* parent = nullptr);

    void setQuery(db::Query* q);
    db::Query* query() const { return model_.query(); }
    void setColumns(std::vector<ui::GridColumn> columns);
    ui::GridColumn& column(int i) { return model_.columns()[size_t(i)]; }
    int columnIndex(const QString& field) const;
    void setColumnShown(int i, bool shown);
    void refreshColumns() { model_.refreshColumns(); }
    void setTitlesBoldCentered(bool on);
    void setDrawCellHook(ui::QueryModel::DrawCellHook hook) { model_.setDrawCellHook(std::move(hook)); }
    void setGroupField(const QString& field) { model_.setGroupField(field); }
    void setFooter(const QString& labelField, const QString& label, const QString& sumField)
    {
        model_.setFooter(labelField, label, sumField);
    }
    GroupModel& model() { return model_; }

private:
    void followQuery(int recNo);
    void layOutGroupRows();
    GroupModel model_;
    QMetaObject::Connection currentConn_;
    bool syncing_ = false;
};

} // namespace grid
