// Pictures of the month-end hand-over for docs/: the Т-13 window and the first page of its form,
// the pay sheet's window and its first page, on the demo plant's last month.
//   handover_screens "<ODBC-style connection string>" docs
#include "core/Forms.h"
#include "reports/PaySheet.h"
#include "reports/PaySheetWindow.h"
#include "timesheets/T13Form.h"
#include "timesheets/TimesheetT13.h"
#include "core/Unit6.h"

#include "support/Screens.h"

#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Forms& f) {
        const QDate last = QDate::currentDate().addMonths(-1);
        bool ok = true;

        TFormT13* t13 = f.formT13();
        t13->ComboBox1->setCurrentIndex(last.month() - 1);
        t13->ComboBox2->setCurrentIndex(t13->ComboBox2->findText(QString::number(last.year())));
        t13->Edit1->setText(QStringLiteral("ООО «Завод металлоконструкций»"));
        t13->Edit2->setText(QStringLiteral("Цех №1"));
        t13->Edit3->setText(QStringLiteral("11"));
        t13->ComboBox1Change();
        t13->readLines();
        t13->show();
        screens::save(t13, "t13-window");
        t13->readLines();
        t13->prepareForm();
        ok &= screens::savePage(t13->QuickRep1, "t13-form", 110);
        t13->hide();

        TFormPay* pay = f.formPay();
        pay->ComboBox1->setCurrentIndex(last.month() - 1);
        pay->ComboBox2->setCurrentIndex(pay->ComboBox2->findText(QString::number(last.year())));
        pay->readMonth();
        pay->show();
        screens::save(pay, "pay-sheet-window");
        pay->readMonth();
        pay->prepareSheet();
        ok &= screens::savePage(pay->QuickRep1, "pay-sheet", 110);
        pay->hide();
        return ok ? 0 : 1;
    });
}
