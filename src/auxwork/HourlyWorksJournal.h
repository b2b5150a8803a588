#pragma once
// HourlyWorksJournal: the journal of hourly-paid works (auxiliary 7777 and average-piecework 7778) of one
// date. Adds and changes works through the entry dialog HourlyWorkDialog, deletes them with their timesheet
// cell, and prices the month's average-piecework works from the shift records.
#include "platform/db/Query.h"
#include "ui_HourlyWorksJournal.h"

#include "platform/ui/Window.h"

#include <QDate>
#include <QDialog>

namespace app {

class Desktop;

class HourlyWorksJournal : public ui::Window, public Ui::HourlyWorksJournal {
    Q_OBJECT
public:
    HourlyWorksJournal(Desktop& desktop, QWidget* parent = nullptr);

    db::Query works; // the works of the date d_date
    int journalShift = 1; // i_smena of new works

    // From the work window: the journal on its date, shown modally. "Выходной" keeps its state.
    void openFor(const QDate& date);

    void activated() override;
    void dateChosen();
    void dayOffToggled();
    void addWork(); // add
    void changeWork(); // change (also the grid's double click)
    void deleteCurrentWork(); // delete
    void averagePrices(); // average-piecework prices of the month
    void showWorkHistory(); // "История записи" of the current work

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A closed month of the journal's date: said, and true.
    bool refusedAsClosed();
    Desktop& desktop;
    QDate openedOn_; // the date fatigue was last opened with
};

// The works of one date as the journal lists them.
extern const QStringList worksOfDateSql;

} // namespace app
