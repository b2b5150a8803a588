/*
 * Lists the items and serves both maintenance and picking for the operation card. The grid shows
 * the shared dm.items query, which ItemCard also reopens after it saves. Add and change fill the
 * shared ItemCard, open its group list, show it modally, then close the list and restore the row
 * number. Remove first refuses reserved items, then counts the item's shift records and
 * operations. After each confirmation it deletes them in one of three ways, or shows a refusal, so
 * that operations never outlive their item and records never outlive their operations. mode_ and
 * receiver_ hold the current opener.
 */
#include "ItemsList.h"

#include "platform/ui/ListKit.h"
#include "ItemCard.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/DataModule.h"
#include "core/Guards.h"
#include "core/ReferenceWrites.h"
#include "desktop/Modes.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>
#include <QKeyEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ItemsList> registration;

ItemsList::ItemsList(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    itemsGrid->setColumns({
        {QStringLiteral("marka"), QStringLiteral("Марка изделия")},
        {QStringLiteral("nom"), QStringLiteral("Номенклатурная группа")},
        {QStringLiteral("massa"), QStringLiteral("Коробки"), Qt::AlignLeft | Qt::AlignVCenter},
    });
    itemsGrid->setColumnWidth(0, 200);
    itemsGrid->setColumnWidth(1, 220);
    itemsGrid->setColumnWidth(2, 70);
    // Bound to the shared dm.items, so any reopen of that query elsewhere shows here too.
    itemsGrid->setQuery(&desktop.dm().items);
    ui::onKeyDown(searchEdit, this, [this](const QKeyEvent* e) { return searchKeyDown(e); });

    itemRecords.setConnection(&desktop.dm().connection);
    // every record of the item, whatever its date
    itemRecords.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.smena s where s.i_id = :id_ii"));
    itemRecords.paramByName(QStringLiteral("id_ii")).setType(db::ParamType::Integer);
    itemOperations.setConnection(&desktop.dm().connection);
    itemOperations.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.oper o where o.i_id =:id_ii"));
    itemOperations.paramByName(QStringLiteral("id_ii")).setType(db::ParamType::Integer);

    ui::on(itemsGrid, &ui::DataGrid::recordDoubleClicked, this, [this] { changeOrChoose(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { changeOrChoose(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(searchEdit, &QLineEdit::textChanged, this, [this] { searchChanged(); });
}

// dm.items is open only for the time the modal window is shown.
void ItemsList::openMaintenance()
{
    db::Query& items = desktop.dm().items;
    mode_ = ListMode::Maintenance;
    items.open();
    ui::showMaintenanceButtons(addButton, changeButton, deleteButton);
    ui::showModal(this);
    items.close();
}

void ItemsList::openPicking(Receiver receiver)
{
    db::Query& items = desktop.dm().items;
    mode_ = ListMode::Picking;
    items.open();
    ui::showPickingButtons(addButton, changeButton, deleteButton, searchEdit);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    ui::endPicking(changeButton, searchEdit);
    items.close();
}

void ItemsList::activated()
{
    // Focus goes to the search box only when it is shown; the header notes it is hidden after
    // picking.
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

void ItemsList::searchChanged() { ui::applySearch(desktop.dm().items, QStringLiteral("marka"), searchEdit->text()); }

bool ItemsList::searchKeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(desktop.dm().items, e, false); }

// The group list is filled before the card is shown and emptied after it closes.
void ItemsList::add()
{
    db::Query& items = desktop.dm().items;
    ItemCard* card = desktop.window<ItemCard>();
    const int rn = items.recNo();
    card->markEdit->clear();
    card->boxesEdit->clear();
    card->setWindowTitle(QStringLiteral("Заведение нового изделия (7)"));
    card->mode = Card::New;
    card->itemId = 0;
    card->openGroups();
    ui::showModal(card);
    card->closeGroups();
    if (items.recordCount() > 0 && rn > 0) items.setRecNo(rn); // the card reopened the list
}

// Unlike the groups picker, the receiver is called even with no rows, passing an empty mark and 0;
// the window then closes.
void ItemsList::changeOrChoose()
{
    db::Query& items = desktop.dm().items;
    const bool any = items.isActive() && items.recordCount() > 0;
    if (mode_ == ListMode::Picking) {
        // picking: with no rows the operation card gets an empty mark and 0
        if (receiver_)
            receiver_(any ? items.fieldByName(QStringLiteral("marka")).asString().trimmed() : QString(),
                      any ? items.fieldByName(QStringLiteral("id")).asInteger() : 0);
        close();
        return;
    }
    if (!any) return;
    ItemCard* card = desktop.window<ItemCard>();
    const int rn = items.recNo();
    card->setWindowTitle(QStringLiteral("Изменение данных изделия (7)"));
    card->mode = Card::Change;
    card->itemId = items.fieldByName(QStringLiteral("id")).asInteger();
    card->markEdit->setText(items.fieldByName(QStringLiteral("marka")).asString().trimmed());
    // boxes per piece as the card's field takes them: a point as the separator
    const db::Field massa = items.fieldByName(QStringLiteral("massa"));
    // A null massa leaves the box empty; otherwise the number is written with a point, as the
    // card's box expects.
    card->boxesEdit->setText(massa.isNull() ? QString() : db::numberText(massa.asFloat()));
    card->openGroups();
    // The group is selected only after openGroups has filled the list.
    card->groupList->setKeyValue(items.fieldByName(QStringLiteral("id_class_item")).asInteger());
    ui::showModal(card);
    card->closeGroups();
    if (items.recordCount() > 0) items.setRecNo(rn);
}

void ItemsList::remove()
{
    DataModule& dm = desktop.dm();
    db::Query& items = dm.items;
    if (!items.isActive() || items.recordCount() == 0) return;
    const qint64 id = items.fieldByName(QStringLiteral("id")).asInteger();
    // A reserved item stops the deletion before anything is counted.
    if (refusedAsReserved(id, QStringLiteral("Изделие «%1»").arg(items.fieldByName(QStringLiteral("marka")).asString().trimmed()))) return;
    const int rn = items.recNo();

    // Each count query is closed, given the id and reopened, so the counts are fresh for this
    // item.
    itemRecords.close();
    itemRecords.paramByName(QStringLiteral("id_ii")).setAsInteger(id);
    itemRecords.open();
    itemOperations.close();
    itemOperations.paramByName(QStringLiteral("id_ii")).setAsInteger(id);
    itemOperations.open();
    const qint64 records = itemRecords.fieldByName(QStringLiteral("cnt")).asInteger();
    const qint64 operations = itemOperations.fieldByName(QStringLiteral("cnt")).asInteger();

    // What one "Yes" deletes goes in one transaction: all of it, or nothing and the database's
    // message. No step may leave records pointing at gone operations, nor operations at a gone
    // item: while records remain, the operations go only together with them.
    bool operationsGo = false;
    // Operations can go on their own here only when there are no shift records.
    // deleteItemOperations returns the records it found at that moment. If records appeared
    // meanwhile, refusedWhileUsed reports them, the list is reopened and the item stays.
    if (operations > 0 && ui::Dialogs::ask(QStringLiteral("По изделию есть расценки они будут удалены!!!"))) {
        operationsGo = true;
        if (records == 0) {
            const qint64 recordsNow = deleteItemOperations(dm.connection, id);
            if (refusedWhileUsed(QStringLiteral("Расценки изделия не удалены, по ним заведены"),
                                 {{QStringLiteral("сдельные работы"), recordsNow}})) {
                items.reopenAt(rn);
                return;
            }
        }
    }
    // This is true when operations exist and were not deleted above. Example: 3 operations, "Yes",
    // 2 records: operationsGo is true, but the operations still stay until deleteItemWithRecords
    // takes them.
    const bool operationsStay = operations > 0 && !(operationsGo && records == 0);
    // With records, the item goes only together with them. If the operations were not agreed to, a
    // refusal is shown instead. If the records are kept but the operations were agreed to, the
    // operations cannot go alone, so a refusal is shown.
    if (records > 0) {
        if (ui::Dialogs::ask(
                QStringLiteral("По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут удалены. Удалить изделие? "))) {
            if (operations > 0 && !operationsGo)
                refusedWhileUsed(QStringLiteral("Изделие не удалено, по нему остались"), {{QStringLiteral("расценки"), operations}});
            else deleteItemWithRecords(dm.connection, id, operationsGo);
        } else if (operationsGo) {
            refusedWhileUsed(QStringLiteral("Расценки изделия не удалены, по ним заведены"),
                             {{QStringLiteral("сдельные работы"), records}});
        }
    } else if (ui::Dialogs::ask(QStringLiteral("Удалить изделие? "))) {
        // The item is deleted unless operations remain and refusedWhileUsed reports a refusal for
        // them.
        if (!(operationsStay
              && refusedWhileUsed(QStringLiteral("Изделие не удалено, по нему остались"), {{QStringLiteral("расценки"), operations}})))
            deleteItem(dm.connection, id);
    }
    // Every path that gets this far, deleting or not, reopens at the row number held before.
    items.reopenAt(rn);
}

} // namespace app
