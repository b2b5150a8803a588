#pragma once
// T13Window: the month's time sheet in the unified form Т-13 ("Табель → Табель Т-13", the
// administrator's). The month and year, the organisation and department kept in the database for
// every workstation, the document's number and date; "Просмотр" shows the form in the print
// preview (PDF from there), "Excel" writes the same form as a workbook. The figures are the
// timesheet rows the program keeps; when the month's rows differ from the records, the window
// offers the timesheet check first.
#include "T13.h"
#include "excel/Excel.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "ui_T13Window.h"

#include "platform/ui/Window.h"

#include <QDate>
#include <vector>

namespace app {

class Desktop;

class T13Window : public ui::Window, public Ui::T13Window {
    Q_OBJECT
public:
    T13Window(Desktop& desktop, QWidget* parent = nullptr);

    db::Query workerRows;               // one row per worker of the month (t13Statement)
    report::Report report;    // the printed form
    ExcelHandle excel;           // this window's workbooks

    // From the work window: the month of its date, shown modally.
    void openFor(const QDate& date);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }

    void monthChosen();      // another month or year: its norm
    void preview();         // "Просмотр"
    void exportToExcel();         // "Excel"

    // The chosen month read anew and coded as the form shows it.
    void readLines();
    const std::vector<T13Line>& lines() const { return lines_; }
    T13Header header() const;
    // The printed form of the lines read, with the header as typed now.
    void prepareForm();

private:
    // When the month's timesheet rows differ from the records, asks whether to check them first;
    // false when the user chose the check (it is opened).
    bool offerCheck();
    void keepHead();             // the organisation and department typed, for every workstation
    Desktop& desktop;
    std::vector<T13Line> lines_;
    T13Header shown_;            // the header the printed form reads while it is prepared
};

} // namespace app
