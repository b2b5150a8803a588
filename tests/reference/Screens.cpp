// Pictures of the reference lists, their cards and the shift record dialog for docs/, as the administrator sees
// them on the demo plant (the windows are drawn off screen; nothing is saved).
//   reference_screens "<ODBC-style connection string>" docs
#include "core/Forms.h"
#include "app/Unit1.h"
#include "core/Unit6.h"
#include "platform/ui/Modal.h"
#include "reference/Unit2.h"
#include "reference/Unit26.h"
#include "reference/Unit29.h"
#include "reference/Unit3.h"
#include "reference/Unit5.h"
#include "reference/Unit7.h"
#include "reference/Unit8.h"
#include "reference/Unit9.h"
#include "reference/Unit4.h"
#include "reference/Unit22.h"

#include "support/Screens.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

using namespace app;

namespace {

// Opens a list from its menu item, pictures it, then opens its card with the button and pictures that.
void list(ui::ModalScript& script, QAction* menu, QPushButton* (*cardButton)(Forms&), Forms& f, const char* listName,
          const char* cardName)
{
    script.then([&, cardButton, listName, cardName](QDialog* d) {
        screens::save(d, listName);
        script.then([cardName](QDialog* c) {
            screens::save(c, cardName);
            c->close();
        });
        cardButton(f)->click();
        d->close();
    });
    menu->trigger();
}

} // namespace

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Forms& f) {
        ui::ModalScript script;
        TForm1* w = f.form1();
        // the change buttons open the cards on the first row; the groups' card is opened by "Изменить" too
        list(script, w->N1, [](Forms& f) -> QPushButton* { return f.form5()->Button2; }, f, "workers", "worker-card");
        list(script, w->N3, [](Forms& f) -> QPushButton* { return f.form3()->Button2; }, f, "items", "item-card");
        list(script, w->N6, [](Forms& f) -> QPushButton* { return f.form8()->Button2; }, f, "kinds", "kind-card");
        list(script, w->N8, [](Forms& f) -> QPushButton* { return f.form26()->Button3; }, f, "groups", "group-card");
        list(script, w->N4, [](Forms& f) -> QPushButton* { return f.form4()->Button2; }, f, "operations", "operation-card");
        // the norm rows of the first operation: "Цены" ticked, then a double click
        script.then([&](QDialog* d) {
            f.form4()->CheckBox1->setChecked(true);
            script.then([](QDialog* n) {
                screens::save(n, "norms");
                n->close();
            });
            f.form4()->DBGrid1DblClick();
            f.form4()->CheckBox1->setChecked(false);
            d->close();
        });
        w->N4->trigger();
        // the production calendar on the year of November 2026, with its norms
        w->DateT->setDate(QDate(2026, 11, 20));
        script.then([](QDialog* d) {
            d->resize(1290, 720);
            screens::save(d, "production-calendar");
            d->close();
        });
        w->NCalendar->trigger();
        w->DateT->setDate(QDate::currentDate());
        // the shift record dialog on the first of today's records
        for (int s = 1; s <= 4; ++s) f.dm().shiftList(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
        w->FormActivate();
        script.then([](QDialog* d) {
            screens::save(d, "shift-record");
            d->close();
        });
        w->Button2Click();
        return 0;
    });
}
