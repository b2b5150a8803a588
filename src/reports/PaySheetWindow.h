#pragma once
// PaySheetWindow: the month's pay sheet ("Отчеты → Ведомость за месяц", the administrator's and the
// planner's). The month and year, a department or every one, and the plant's coefficient р/к (the
// administrator's to change; kept for every workstation); "Просмотр" shows the sheet in the print
// preview (PDF from there), "Excel" writes it as a workbook. Its figures are the detailed report by
// workers' footers.
#include "PaySheet.h"
#include "export/WorkbookWriter.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "ui_PaySheetWindow.h"

#include "platform/ui/Window.h"

#include <QDate>

namespace app {

class Desktop;

class PaySheetWindow : public ui::Window, public Ui::PaySheetWindow {
    Q_OBJECT
public:
    PaySheetWindow(Desktop& desktop, QWidget* parent = nullptr);

    db::Query payRows; // a line per worker (paySheetStatement)
    report::Report report; // the printed sheet
    WorkbookWriter workbook; // this window's workbooks

    // From the work window: the month before `today`'s, shown modally.
    void openFor(const QDate& today);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }
    // The department chosen: an id, 0 for the workers of none, -1 for every one.
    int department() const;

    void preview(); // "Просмотр"
    void exportWorkbook(); // "Excel"

    // The coefficient as typed, kept for every workstation when it changed (the administrator's);
    // false with a message when it is not one.
    bool keepCoefficient();
    // The chosen month read anew; then its printed sheet.
    void readMonth();
    void prepareSheet();
    QString title() const;
    const PaySheetHead& head() const { return shownHead_; }

private:
    void fillDepartments();
    Desktop& desktop;
    PaySheetHead shownHead_; // what the printed sheet's head reads while it is prepared
    PayCoefficient coefficient_;
};

} // namespace app
