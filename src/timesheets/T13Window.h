#pragma once
// T13Window: the month's time sheet in the unified form Т-13 ("Табель → Табель Т-13", the
// administrator's). The month and year, the organisation, department, OKPO code and the pay codes
// of columns 7–8 kept in the database for every workstation, the document's number and date;
// "Просмотр" shows the form in the print preview (PDF from there), "Excel" writes the same form as a
// workbook. The figures are the timesheet rows the program keeps and the month's absences; before
// either, the window offers the timesheet check when the month's rows differ from the records, and
// lists the working days without hours and without an absence so that the clerk can enter them.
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

    // The header's settings as typed (organisation, department, OKPO, pay codes).
    T13Header typedSettings() const;

private:
    // When the month's timesheet rows differ from the records, asks whether to check them first;
    // false when the user chose the check (it is opened).
    bool offerCheck();
    // When working days have neither hours nor an absence, lists them and asks whether to enter the
    // absences first; false when the user chose to (the absences window is opened on the month).
    bool offerMissingDays();
    void keepHead();             // the header's settings typed, for every workstation
    void showHead(const T13Header& h);
    Desktop& desktop;
    std::vector<T13Line> lines_;
    T13Header shown_;            // the header the printed form reads while it is prepared
};

} // namespace app
