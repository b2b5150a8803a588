// Pictures of the timesheet by worker (piece-work) and of the timesheet of auxiliary works by
// nomenclature group for docs/, on the demo plant's last whole month (nothing is saved).
//   piecework_screens "<ODBC-style connection string>" docs
#include "app/Unit1.h"
#include "core/Forms.h"
#include "platform/ui/Modal.h"
#include "timesheets/Unit27.h"
#include "timesheets/Unit31.h"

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
    return screens::run(argc, argv, [](Forms& f) {
        const QDate month = QDate::currentDate().addMonths(-1);

        ui::ModalScript script;
        script.then([&](QDialog* d) {
            TForm27* w = f.form27();
            choose(w->ComboBox1, w->cb_year, month);
            if (w->DataSet->recordCount() > 2) w->DataSet->setRecNo(3);
            screens::save(d, "piecework-timesheet");
            d->close();
        });
        f.form1()->N9->trigger();
        script.then([&](QDialog* d) {
            TForm31* w = f.form31();
            choose(w->ComboBox1, w->cb_year, month);
            if (w->Query->recordCount() > 1) w->Query->setRecNo(2);
            screens::save(d, "group-timesheet");
            d->close();
        });
        f.form1()->N22->trigger();
        return 0;
    });
}
