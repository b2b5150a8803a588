#include "ItemsList.h"

#include "platform/ui/ListKit.h"
#include "ItemCard.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/DataModule.h"
#include "core/Guards.h"
#include "desktop/Modes.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>
#include <QKeyEvent>

namespace app {

// Its place in the start-up order (desktop/Desktop.h).
static const WindowRegistration<ItemsList> registration(30);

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
    itemsGrid->setQuery(&desktop.dm().items);
    ui::onKeyDown(searchEdit, this, [this](const QKeyEvent* e) { return searchKeyDown(e); });

    itemRecords.setConnection(&desktop.dm().connection);
    itemRecords.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.smena s where s.i_id =:id_ii and s.\"data\">=:dt"));
    itemRecords.paramByName(QStringLiteral("id_ii")).setType(db::ParamType::Integer);
    itemRecords.paramByName(QStringLiteral("dt")).setType(db::ParamType::Date);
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
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

void ItemsList::searchChanged() { ui::applySearch(desktop.dm().items, QStringLiteral("marka"), searchEdit->text()); }

bool ItemsList::searchKeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(desktop.dm().items, e, false); }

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
    if (items.recordCount() > 0 && rn > 0) items.setRecNo(rn);   // the card reopened the list
}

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
    card->boxesEdit->setText(massa.isNull() ? QString() : db::sqlNumber(massa.asFloat()));
    card->openGroups();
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
    if (refusedAsReserved(id, QStringLiteral("Изделие «%1»").arg(items.fieldByName(QStringLiteral("marka")).asString().trimmed())))
        return;
    const int rn = items.recNo();

    // records since the first day of last month of the year 2000: every record there is
    const int month = QDate::currentDate().month();
    itemRecords.close();
    itemRecords.paramByName(QStringLiteral("id_ii")).setAsInteger(id);
    itemRecords.paramByName(QStringLiteral("dt")).setAsDate(QDate(2000, month == 1 ? 12 : month - 1, 1));
    itemRecords.open();
    itemOperations.close();
    itemOperations.paramByName(QStringLiteral("id_ii")).setAsInteger(id);
    itemOperations.open();
    const qint64 records = itemRecords.fieldByName(QStringLiteral("cnt")).asInteger();
    const qint64 operations = itemOperations.fieldByName(QStringLiteral("cnt")).asInteger();

    // What one "Yes" deletes goes in one transaction: all of it, or nothing and the database's
    // message. No step may leave records pointing at gone operations, nor operations at a gone
    // item: while records remain, the operations go only together with them.
    // the item's operations with their norm rows, through the server
    auto deleteOperationsAndNorms = [&] {
        const db::Result ops = dm.connection.exec(QStringLiteral("select id from accounts_dep.oper where i_id = $1"), {id});
        for (int i = 0; i < ops.rows(); ++i) deleteRows(dm.connection, "accounts_dep.norm", "o_id", {ops.integer(i, 0)});
        deleteRows(dm.connection, "accounts_dep.oper", "i_id", {id});
    };
    bool operationsGo = false;
    if (operations > 0 && ui::Dialogs::ask(QStringLiteral("По изделию есть расценки они будут удалены!!!"))) {
        operationsGo = true;
        if (records == 0) {
            // counted again under the operations' locks: a record saved on another workstation while
            // the question was open, or being saved right now, keeps them
            qint64 recordsNow = 0;
            {
                db::Transaction tx(dm.connection);
                lockItemOperationsForDeletion(dm.connection, id);
                recordsNow = recordsOfItem(dm.connection, id);
                if (recordsNow == 0) {
                    deleteOperationsAndNorms();
                    tx.commit();
                }
            }
            if (refusedWhileUsed(QStringLiteral("Расценки изделия не удалены, по ним заведены"), {{QStringLiteral("сдельные работы"), recordsNow}})) {
                items.reopenAt(rn);
                return;
            }
        }
    }
    const bool operationsStay = operations > 0 && !(operationsGo && records == 0);
    if (records > 0) {
        if (ui::Dialogs::ask(QStringLiteral("По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут удалены. Удалить изделие? "))) {
            if (operations > 0 && !operationsGo) {
                refusedWhileUsed(QStringLiteral("Изделие не удалено, по нему остались"), {{QStringLiteral("расценки"), operations}});
            } else {
                db::Transaction tx(dm.connection);
                // records being saved for its operations right now are in before the records go
                if (operationsGo) lockItemOperationsForDeletion(dm.connection, id);
                // the records go through the server, which rewrites the day cells they stood in
                dm.connection.execute(QStringLiteral("select accounts_dep.delete_item_records($1)"), {id});
                if (operationsGo) deleteOperationsAndNorms();
                deleteRows(dm.connection, "cmn_gds_and_srv.gds_and_srv", "id", {id});
                tx.commit();
            }
        } else if (operationsGo) {
            refusedWhileUsed(QStringLiteral("Расценки изделия не удалены, по ним заведены"), {{QStringLiteral("сдельные работы"), records}});
        }
    } else if (ui::Dialogs::ask(QStringLiteral("Удалить изделие? "))) {
        if (!(operationsStay && refusedWhileUsed(QStringLiteral("Изделие не удалено, по нему остались"), {{QStringLiteral("расценки"), operations}}))) {
            deleteRows(dm.connection, "cmn_gds_and_srv.gds_and_srv", "id", {id});
        }
    }
    items.reopenAt(rn);
}

} // namespace app
