// Pictures of the month-end hand-over for docs/: the Т-13 window and the first page of its form,
// the month's absences, the plant's shift clock, the pay sheet's window and its first page, on the
// demo plant's last month (nothing is saved).
//   handover_screens "<ODBC-style connection string>" docs
#include "desktop/Desktop.h"
#include "reports/PaySheet.h"
#include "reports/PaySheetWindow.h"
#include "timesheets/T13Layout.h"
#include "timesheets/AbsencesWindow.h"
#include "timesheets/ShiftClockWindow.h"
#include "timesheets/T13Window.h"
#include "platform/ui/Modal.h"
#include "core/DataModule.h"

#include "support/Screens.h"

#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Desktop& desktop) {
        const QDate last = QDate::currentDate().addMonths(-1);
        bool ok = true;

        T13Window* t13 = desktop.window<T13Window>();
        t13->monthBox->setCurrentIndex(last.month() - 1);
        t13->yearBox->setCurrentIndex(t13->yearBox->findText(QString::number(last.year())));
        t13->organisationEdit->setText(QStringLiteral("ООО «Завод металлоконструкций»"));
        t13->monthChosen();
        t13->departmentBox->setCurrentIndex(t13->departmentBox->findText(QStringLiteral("Цех №1")));
        t13->numberEdit->setText(QStringLiteral("11"));
        // the plant's OKPO code and pay codes as a clerk types them (not kept: the picture only)
        t13->okpoEdit->setText(QStringLiteral("12345678"));
        t13->dayCodeEdit->setText(QStringLiteral("2000"));
        t13->dayAccountEdit->setText(QStringLiteral("20"));
        t13->nightCodeEdit->setText(QStringLiteral("2020"));
        t13->nightAccountEdit->setText(QStringLiteral("20"));
        t13->dayOffCodeEdit->setText(QStringLiteral("2040"));
        t13->dayOffAccountEdit->setText(QStringLiteral("20"));
        t13->monthChosen();
        t13->readLines();
        t13->show();
        screens::save(t13, "t13-window");
        t13->readLines();
        t13->prepareForm();
        ok &= screens::savePage(t13->report, "t13-form", 110);
        t13->hide();

        ui::ModalScript script;
        script.then([](QDialog* d) {
            screens::save(d, "absences");
            d->close();
        });
        desktop.window<AbsencesWindow>()->openFor(last);
        script.then([](QDialog* d) {
            screens::save(d, "shift-clock");
            d->close();
        });
        desktop.window<ShiftClockWindow>()->openClock();

        PaySheetWindow* pay = desktop.window<PaySheetWindow>();
        pay->monthBox->setCurrentIndex(last.month() - 1);
        pay->yearBox->setCurrentIndex(pay->yearBox->findText(QString::number(last.year())));
        pay->readMonth();
        pay->show();
        screens::save(pay, "pay-sheet-window");
        pay->readMonth();
        pay->prepareSheet();
        ok &= screens::savePage(pay->report, "pay-sheet", 110);
        pay->hide();
        return ok ? 0 : 1;
    });
}
