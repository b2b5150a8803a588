#pragma once
// T13Window: the month's time sheet in the unified form Т-13 ("Табель → Табель Т-13", the
// administrator's). The month and year, a department or every one (a form each, with its head and
// its own page numbers), the organisation, OKPO code and the pay codes of columns 7–8 kept in the
// database for every workstation, the document's number (the year's next one proposed) and date;
// "Просмотр" shows the forms in the print preview (PDF from there), "Excel" writes them as a
// workbook, a sheet each, "Выдать" records them issued with their figures (core/IssuedTimesheets.h).
// A form issued and unchanged since prints as issued; one changed since is the next corrective one
// and lists what changed. The figures are the timesheet rows the program keeps, the month's absences
// and the workers' staff data; before any of the three, the window offers the timesheet check when
// the month's rows differ from the records, lists the working days without hours and without an
// absence so that the clerk can enter them, and lists what to look at before signing
// (T13WarningsDialog).
#include "core/T13.h"
#include "export/WorkbookWriter.h"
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

    db::Query workerRows; // one row per worker of the month (t13Statement)
    report::Report report; // the printed forms
    WorkbookWriter workbook; // this window's workbooks

    // From the work window: the month of its date, shown modally.
    void openFor(const QDate& date);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }
    // The department chosen: an id, 0 for the workers of none, kAllDepartments for every one.
    int department() const;

    void monthChosen(); // another month or year: its norm, what was issued
    void fillDepartments(); // the departments kept now, the choice kept where it still is
    void preview(); // "Просмотр"
    void exportWorkbook(); // "Excel"
    void issue(); // "Выдать"

    // The chosen month read anew and coded as the form shows it.
    void readLines();
    const std::vector<T13Line>& lines() const { return lines_; }
    // The header and the forms of the lines read, marked as the issued ones say.
    T13Header header();
    // The printed forms of the lines read, with the header as typed now.
    void prepareForm();
    const T13Header& shownHeader() const { return shown_; }

    // The header's settings as typed (organisation, OKPO, pay codes).
    T13Header typedSettings() const;

private:
    // The checks before the forms are shown, written or issued, then the lines read; false when the
    // user chose to fix something first.
    bool readChecked();
    // When the month's timesheet rows differ from the records, asks whether to check them first;
    // false when the user chose the check (it is opened).
    bool offerCheck();
    // When working days have neither hours nor an absence, lists them and asks whether to enter the
    // absences first; false when the user chose to (the absences window is opened on the month).
    bool offerMissingDays();
    void keepHead(); // the header's settings typed, for every workstation
    void showHead(const T13Header& h);
    void showIssued(); // what was issued of the month, under the buttons
    Desktop& desktop;
    std::vector<T13Line> lines_;
    T13Header shown_; // the header the printed form reads while it is prepared
};

} // namespace app
