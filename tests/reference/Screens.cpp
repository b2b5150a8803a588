// Pictures of the reference lists, their cards and the shift record dialog for docs/, as the administrator sees
// them on the demo plant (the windows are drawn off screen; nothing is saved).
//   reference_screens "<ODBC-style connection string>" docs
#include "desktop/Desktop.h"
#include "app/WorkWindow.h"
#include "core/DataModule.h"
#include "platform/ui/Modal.h"
#include "reference/WorkerCard.h"
#include "reference/GroupsList.h"
#include "reference/GroupCard.h"
#include "reference/ItemsList.h"
#include "reference/WorkersList.h"
#include "reference/ItemCard.h"
#include "reference/OperationKindsList.h"
#include "reference/OperationKindCard.h"
#include "reference/OperationsList.h"
#include "reference/NormRowsWindow.h"

#include "support/Screens.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

using namespace app;

namespace {

// Opens a list from its menu item, pictures it, then opens its card with the button and pictures that.
void list(ui::ModalScript& script, QAction* menu, QPushButton* (*cardButton)(Desktop&), Desktop& desktop, const char* listName,
          const char* cardName)
{
    script.then([&, cardButton, listName, cardName](QDialog* d) {
        screens::save(d, listName);
        script.then([cardName](QDialog* c) {
            screens::save(c, cardName);
            c->close();
        });
        cardButton(desktop)->click();
        d->close();
    });
    menu->trigger();
}

} // namespace

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Desktop& desktop) {
        ui::ModalScript script;
        WorkWindow* w = desktop.window<WorkWindow>();
        // the change buttons open the cards on the first row; the groups' card is opened by "Изменить" too
        list(
            script, w->workersAction, [](Desktop& desktop) -> QPushButton* { return desktop.window<WorkersList>()->changeButton; }, desktop,
            "workers", "worker-card");
        list(
            script, w->itemsAction, [](Desktop& desktop) -> QPushButton* { return desktop.window<ItemsList>()->changeButton; }, desktop,
            "items", "item-card");
        list(
            script, w->operationKindsAction,
            [](Desktop& desktop) -> QPushButton* { return desktop.window<OperationKindsList>()->changeButton; }, desktop, "kinds",
            "kind-card");
        list(
            script, w->groupsAction, [](Desktop& desktop) -> QPushButton* { return desktop.window<GroupsList>()->changeButton; }, desktop,
            "groups", "group-card");
        list(
            script, w->pricesAction, [](Desktop& desktop) -> QPushButton* { return desktop.window<OperationsList>()->changeButton; },
            desktop, "operations", "operation-card");
        // the norm rows of the first operation: "Цены" ticked, then a double click
        script.then([&](QDialog* d) {
            desktop.window<OperationsList>()->pricesBox->setChecked(true);
            script.then([](QDialog* n) {
                screens::save(n, "norms");
                n->close();
            });
            desktop.window<OperationsList>()->rowDoubleClicked();
            desktop.window<OperationsList>()->pricesBox->setChecked(false);
            d->close();
        });
        w->pricesAction->trigger();
        // the production calendar on 2027, the year its decree moved days off in, with its norms
        w->datePicker->setDate(QDate(2027, 1, 20));
        script.then([](QDialog* d) {
            d->resize(1290, 720);
            screens::save(d, "production-calendar");
            d->close();
        });
        w->calendarAction->trigger();
        w->datePicker->setDate(QDate::currentDate());
        // the shift record dialog on the first of today's records
        for (int s = 1; s <= 4; ++s) desktop.dm().shiftRecords(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
        w->activated();
        script.then([](QDialog* d) {
            screens::save(d, "shift-record");
            d->close();
        });
        w->changeRecord();
        return 0;
    });
}
