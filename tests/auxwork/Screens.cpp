// Pictures of the journal of hourly-paid works and of its entry dialog for docs/, on the demo
// plant's busiest day of such works (nothing is saved).
//   aux_screens "<ODBC-style connection string>" docs
#include "app/WorkWindow.h"
#include "auxwork/HourlyWorkDialog.h"
#include "auxwork/HourlyWorksJournal.h"
#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "platform/ui/Modal.h"

#include "support/Screens.h"

#include <QApplication>
#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Desktop& desktop) {
        // the working day with the most works of both kinds
        db::Query busiest(&desktop.dm().connection);
        busiest.setSql(
            QStringLiteral("select d_date from accounts_dep.fatigue where extract(isodow from d_date) < 6 group by d_date"
                           " having count(distinct id_o) = 2 and count(distinct i_night) = 2 order by count(*) desc, d_date desc limit 1"));
        busiest.open();
        if (busiest.isEmpty()) {
            std::fprintf(stderr, "no hourly works in this database\n");
            return 1;
        }
        desktop.window<WorkWindow>()->datePicker->setDate(busiest.fieldByName(QStringLiteral("d_date")).asDate());

        ui::ModalScript script;
        script.then([&](QDialog* journal) {
            QApplication::processEvents(); // the journal opens its list on activation
            HourlyWorksJournal* j = desktop.window<HourlyWorksJournal>();
            if (j->works.isActive() && j->works.recordCount() > 1) j->works.setRecNo(2);
            screens::save(journal, "aux-journal");
            script.then([](QDialog* entry) {
                screens::save(entry, "aux-dialog");
                entry->close();
            });
            j->changeButton->click();
            journal->close();
        });
        desktop.window<WorkWindow>()->hourlyWorksButton->click();
        return 0;
    });
}
