// Pictures of the timesheet by worker (piece-work) and of the timesheet of auxiliary works by
// nomenclature group for docs/, on the demo plant's last whole month (nothing is saved).
//   piecework_screens "<ODBC-style connection string>" docs
#include "app/WorkWindow.h"
#include "desktop/Desktop.h"
#include "platform/ui/Modal.h"
#include "timesheets/EarningsTimesheetWindow.h"
#include "timesheets/GroupTimesheetWindow.h"

#include "support/Screens.h"

#include <QApplication>
#include <cstdio>

using namespace app;

namespace {

// The year in the list, as the user picks it, then the month.
void choose(QComboBox* month, ui::LookupList* year, const QDate& d)
{
    const int i = year->findData(QVariant(qint64(d.year())));
    year->setCurrentIndex(i);
    emit year->activated(i);
    month->setCurrentIndex(d.month() - 1);
}

} // namespace

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Desktop& desktop) {
        const QDate month = QDate::currentDate().addMonths(-1);

        ui::ModalScript script;
        script.then([&](QDialog* d) {
            EarningsTimesheetWindow* w = desktop.window<EarningsTimesheetWindow>();
            choose(w->monthBox, w->yearList, month);
            if (w->shownRows->recordCount() > 2) w->shownRows->setRecNo(3);
            screens::save(d, "piecework-timesheet");
            d->close();
        });
        desktop.window<WorkWindow>()->pieceworkTimesheetAction->trigger();
        script.then([&](QDialog* d) {
            GroupTimesheetWindow* w = desktop.window<GroupTimesheetWindow>();
            choose(w->monthBox, w->yearList, month);
            if (w->shownRows->recordCount() > 1) w->shownRows->setRecNo(2);
            screens::save(d, "group-timesheet");
            d->close();
        });
        desktop.window<WorkWindow>()->auxiliaryByGroupAction->trigger();
        return 0;
    });
}
