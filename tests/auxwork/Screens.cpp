// Pictures of the journal of hourly-paid works and of its entry dialog for docs/, on the demo
// plant's busiest day of such works (nothing is saved).
//   aux_screens "<ODBC-style connection string>" docs
#include "app/Unit1.h"
#include "auxwork/Unit24.h"
#include "auxwork/Unit25.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/db/Query.h"
#include "platform/ui/Modal.h"

#include "support/Screens.h"

#include <QApplication>
#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Forms& f) {
        // the working day with the most works of both kinds
        db::Query busiest(&f.dm().ADO_DB);
        busiest.setSql(QStringLiteral("select d_date from accounts_dep.fatigue where extract(isodow from d_date) < 6 group by d_date"
                                      " having count(distinct id_o) = 2 and count(distinct i_night) = 2 order by count(*) desc, d_date desc limit 1"));
        busiest.open();
        if (busiest.isEmpty()) {
            std::fprintf(stderr, "no hourly works in this database\n");
            return 1;
        }
        f.form1()->DateT->setDate(busiest.fieldByName(QStringLiteral("d_date")).asDate());

        ui::ModalScript script;
        script.then([&](QDialog* journal) {
            QApplication::processEvents();   // the journal opens its list on activation
            TForm25* j = f.form25();
            if (j->fatigue.isActive() && j->fatigue.recordCount() > 1) j->fatigue.setRecNo(2);
            screens::save(journal, "aux-journal");
            script.then([](QDialog* entry) {
                screens::save(entry, "aux-dialog");
                entry->close();
            });
            j->Button6->click();
            journal->close();
        });
        f.form1()->Button5->click();
        return 0;
    });
}
