#pragma once
// TFormPay: the month's pay sheet ("Отчеты → Ведомость за месяц", the administrator's and the
// planner's). The month and year; "Просмотр" shows the sheet in the print preview (PDF from there),
// "Excel" writes it as a workbook. Its figures are the detailed report by workers' footers.
#include "excel/Excel.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "ui_PaySheetWindow.h"

#include "platform/ui/Form.h"

#include <QDate>

namespace app {

class Forms;

class TFormPay : public ui::Form, public Ui::TFormPay {
    Q_OBJECT
public:
    TFormPay(Forms& forms, QWidget* parent = nullptr);

    db::Query Pay;               // a line per worker (paySheetStatement)
    report::Report QuickRep1;    // the printed sheet
    ExcelHandle excel;           // this window's workbooks

    // From the work window: the month before `today`'s, shown modally.
    void OpenFor(const QDate& today);

    int month() const { return ComboBox1->currentIndex() + 1; }
    int year() const { return ComboBox2->currentText().toInt(); }

    void Button1Click();         // "Просмотр"
    void Button2Click();         // "Excel"

    // The chosen month read anew; then its printed sheet.
    void readMonth();
    void prepareSheet();
    QString title() const;

private:
    Forms& forms;
    QString shownTitle_;         // what the printed sheet's head reads while it is prepared
};

} // namespace app
