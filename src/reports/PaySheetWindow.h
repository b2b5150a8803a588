#pragma once
// PaySheetWindow: the month's pay sheet ("Отчеты → Ведомость за месяц", the administrator's and the
// planner's). The month and year; "Просмотр" shows the sheet in the print preview (PDF from there),
// "Excel" writes it as a workbook. Its figures are the detailed report by workers' footers.
#include "excel/Excel.h"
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

    db::Query payRows;               // a line per worker (paySheetStatement)
    report::Report report;    // the printed sheet
    ExcelHandle excel;           // this window's workbooks

    // From the work window: the month before `today`'s, shown modally.
    void openFor(const QDate& today);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }

    void preview();         // "Просмотр"
    void exportToExcel();         // "Excel"

    // The chosen month read anew; then its printed sheet.
    void readMonth();
    void prepareSheet();
    QString title() const;

private:
    Desktop& desktop;
    QString shownTitle_;         // what the printed sheet's head reads while it is prepared
};

} // namespace app
