/*
 * Edits one operation: an item and a kind of operation, each chosen through its list's picking
 * mode, plus a product kind. Each pick's receiver fills the text box and the matching id on this
 * card. Save checks the fields, refuses a reserved operation on change, refuses duplicates, then
 * writes the operation and reopens dm.operations. A new operation then goes straight to its norm
 * rows.
 */
#include "OperationCard.h"

#include "NormRowsWindow.h"
#include "ItemsList.h"
#include "OperationKindsList.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/Guards.h"
#include "desktop/Modes.h"
#include "core/DataModule.h"
#include "core/ReferenceWrites.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"


namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<OperationCard> registration;

OperationCard::OperationCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(itemPickButton, &QPushButton::clicked, this, [this] { pickItem(); });
    ui::on(kindPickButton, &QPushButton::clicked, this, [this] { pickKind(); });
}

void OperationCard::activated() { itemPickButton->setFocus(); }

void OperationCard::pickItem()
{
    // An empty items list still calls back, with an empty mark and 0, and save then refuses the
    // empty field.
    desktop.window<ItemsList>()->openPicking([this](const QString& mark, qint64 id) {
        itemEdit->setText(mark);
        itemId = id;
    });
}

void OperationCard::pickKind()
{
    desktop.window<OperationKindsList>()->openPicking([this](const QString& name, qint64 id) {
        kindEdit->setText(name);
        operationKindId = id;
    });
}

void OperationCard::save()
{
    DataModule& dm = desktop.dm();
    if (itemEdit->text().trimmed().isEmpty() || kindEdit->text().trimmed().isEmpty()) {
        ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The product kind stored is the combo box's index.
    const int productKind = productKindBox->currentIndex();
    // A new operation excludes no id from the duplicate check; a change excludes itself.
    const qint64 except = mode == Card::New ? 0 : operationId;
    if (mode == Card::Change && refusedAsReserved(operationId, QStringLiteral("Операция"))) return;
    if (operationTaken(dm.connection, operationKindId, productKind, itemId, except)) {
        ui::Dialogs::error(QStringLiteral("Операция с такими параметрами уже заведена!"));
        return;
    }
    qint64 created = 0;
    if (mode == Card::New) created = addOperation(dm.connection, operationKindId, productKind, itemId);
    else changeOperation(dm.connection, operationId, operationKindId, productKind, itemId);
    dm.operations.close();
    dm.operations.open();
    accept();
    // Runs after accept, only for a newly created operation found in the reopened list. Its norm
    // rows are opened at once.
    if (created > 0 && dm.operations.locate(QStringLiteral("id"), created)) desktop.window<NormRowsWindow>()->openFor(created);
}

} // namespace app
