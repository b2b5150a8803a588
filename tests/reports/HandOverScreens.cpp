// Pictures of the month-end hand-over for docs/: the Т-13 window and the first page of a department's
// form, the warnings before it is signed, the month's absences, the plant's shift clock, the pay
// sheet's window and its first page, the hand-over to payroll, on the demo plant's last month
// (nothing is saved: the time sheets issued and the month closed for the last picture are rolled back).
//   handover_screens "<ODBC-style connection string>" docs
#include "desktop/Desktop.h"
#include "reports/PaySheet.h"
#include "reports/PaySheetWindow.h"
#include "timesheets/T13Layout.h"
#include "timesheets/AbsencesWindow.h"
#include "timesheets/ShiftClockWindow.h"
#include "timesheets/T13Window.h"
#include "platform/ui/Modal.h"
#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "core/IssuedTimesheets.h"
#include "core/PayrollHandOver.h"
#include "platform/db/Connection.h"
#include "timesheets/HandOverWindow.h"
#include "timesheets/T13WarningsDialog.h"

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
        t13->fillDepartments();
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

        // the warnings before it is signed, of the whole plant's month
        t13->departmentBox->setCurrentIndex(0);
        t13->readLines();
        const std::vector<T13Warning> warnings = t13Warnings(t13->lines(), last.month(), last.year());
        std::printf("warnings of the month: %zu\n", warnings.size());
        if (!warnings.empty()) {
            ui::ModalScript warned;
            warned.then([](QDialog* d) {
                screens::save(d, "t13-warnings");
                d->close();
            });
            desktop.window<T13WarningsDialog>()->keepAsTheyAre(
                warnings, QStringLiteral("%1 %2 г.").arg(t13->monthBox->currentText().toLower()).arg(last.year()));
        }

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

        // the hand-over: the month's forms issued, the month closed and one file handed over, then undone
        {
            db::Connection& c = desktop.dm().connection;
            db::Transaction undone(c);
            t13->readLines();
            std::vector<T13Form> forms = t13Forms(t13->lines());
            markIssued(c, last.year(), last.month(), t13->lines(), forms, QStringLiteral("11"),
                       QDate(last.year(), last.month(), 1).addMonths(1));
            for (const T13Form& f : forms) issueTimesheet(c, last.year(), last.month(), f, t13->lines());
            if (!monthClosed(c, last.year(), last.month())) closeMonth(c, last.year(), last.month());
            const HandOver h =
                readHandOver(c, desktop.dm().calendar, last.month(), last.year(), readHandOverCodes(c), readPayCoefficient(c));
            const std::optional<QByteArray> csv = handOverCsv(h, HandOverFormat::CsvUtf8);
            if (h.refusals.isEmpty() && csv) recordHandOver(c, h, handOverStem(h) + QStringLiteral(".csv"), HandOverFormat::CsvUtf8, *csv);
            else std::fprintf(stderr, "hand-over: %s\n", qPrintable(h.refusals.join(u' ')));
            HandOverWindow* hand = desktop.window<HandOverWindow>();
            ui::ModalScript shown;
            shown.then([hand](QDialog* d) {
                hand->monthChosen();
                screens::save(d, "handover");
                d->close();
            });
            hand->openFor(QDate::currentDate());
        }
        return ok ? 0 : 1;
    });
}
