#pragma once
// ChangeLogWindow: "Сервис → Журнал изменений", the administrator's and the planner's. The trail of
// changes of a period — everyone's or one person's, every table or one — with what each change did,
// before and after; read page by page as the list is scrolled, so a month of a plant opens at once;
// "Excel" writes the whole of it; the administrator's "Вернуть" undoes the change chosen.
#include "core/Trail.h"
#include "ui_ChangeLogWindow.h"

#include "platform/ui/Window.h"

#include <QAbstractTableModel>
#include <memory>

namespace app {

class Desktop;

// The rows of the trail a filter takes, fetched a page at a time as the view asks for more.
class TrailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPage = 500;
    enum Column { When, Who, Workstation, Address, What, Key, Action, Changes, ColumnCount };

    explicit TrailModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Counts the filter's rows and reads the first page.
    void reset(db::Connection* c, const TrailFilter& filter);
    qint64 total() const { return total_; }
    // The text of a cell, as the list shows it and the workbook writes it.
    QString text(int row, int column) const;
    const TrailRow& change(int row) const { return rows_[size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    db::Connection* c_ = nullptr;
    TrailFilter filter_;
    qint64 total_ = 0;
    std::vector<TrailRow> rows_;
    mutable std::vector<QString> changes_; // the changes' text, made when first shown
};

class ChangeLogWindow : public ui::Window, public Ui::ChangeLogWindow {
    Q_OBJECT
public:
    explicit ChangeLogWindow(Desktop& desktop, QWidget* parent = nullptr);

    // From the menu: the month of `date`, everyone's changes to everything, shown modally.
    void openFor(const QDate& date);
    // The same, read but not shown.
    void choose(const QDate& date);

    void showChanges(); // "Показать"
    void exportWorkbook(); // "Excel"
    void undoChosen(); // "Вернуть": the current row's change undone after the question

    TrailModel& model() { return model_; }
    TrailFilter filter() const;

private:
    void choiceMoved();
    Desktop& desktop;
    TrailModel model_;
};

} // namespace app
