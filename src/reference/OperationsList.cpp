#include "OperationsList.h"

#include "OperationCard.h"
#include "NormRowsWindow.h"
#include "core/WorkState.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/Guards.h"
#include "desktop/Modes.h"
#include "core/DataModule.h"
#include "core/ShiftRecord.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ListKit.h"
#include "platform/ui/Modal.h"

#include <QKeyEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<OperationsList> registration;

namespace sql {
const QStringList operationsExport = {
    QStringLiteral(
        "select izdel.MARKA, vid_oper.VID, oper.NAIMEN,(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn, oper.CENA_new as cena, oper.id, oper.i_id,"),
    QStringLiteral(" oper.VID as oper_vid from accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER where OPER.i_id=IZDEL.id "),
    QStringLiteral("and oper.vid=vid_oper.id order by izdel.marka, vid_oper.vid, oper.naimen"),
};
} // namespace sql

OperationsList::OperationsList(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DataModule& dm = desktop.dm();
    exportRows.setConnection(&dm.connection);
    exportRows.setSqlLines(sql::operationsExport);

    using ui::column;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    operationsGrid->setColumns({
        column("MARKA", "Марка", 180),
        column("VID", "Опреция", 190),
        column("cena", "Цена (min)", 85, Qt::AlignRight | Qt::AlignVCenter),
        column("nmn", "Вид", 140),
        column("norma", "Нормы (шт.)", 95, Qt::AlignCenter),
        column("id", "id", 40, left, false),
        column("i_id", "i_id", 40, left, false),
        column("oper_vid", "oper_vid", 40, left, false),
    });
    operationsGrid->setTitlesBoldCentered(true);
    operationsGrid->setQuery(&dm.operations);
    ui::onKeyDown(searchEdit, this, [this](const QKeyEvent* e) { return searchKeyDown(e); });

    ui::on(operationsGrid, &ui::DataGrid::recordDoubleClicked, this, [this] { rowDoubleClicked(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { changeOrChoose(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(searchEdit, &QLineEdit::textChanged, this, [this] { searchChanged(); });
}

void OperationsList::openMaintenance()
{
    db::Query& oper = desktop.dm().operations;
    mode_ = ListMode::Maintenance;
    oper.open();
    ui::showMaintenanceButtons(addButton, changeButton, deleteButton);
    ui::showModal(this);
    oper.close();
}

void OperationsList::openPicking(qint64 operation, Receiver receiver)
{
    db::Query& oper = desktop.dm().operations;
    mode_ = ListMode::Picking;
    oper.open();
    if (operation == 0) oper.first();
    else oper.locate(QStringLiteral("id"), operation);
    ui::showPickingButtons(addButton, changeButton, deleteButton, searchEdit);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    // The list stays open on the picked row: the dialog reads its base price from it. Turning the
    // search's filter off must not move it to another operation.
    const qint64 shown = oper.isActive() && !oper.isEmpty() ? oper.fieldByName(QStringLiteral("id")).asInteger() : 0;
    ui::endPicking(changeButton, searchEdit);
    oper.setFiltered(false);
    if (shown != 0) oper.locate(QStringLiteral("id"), shown);
}

void OperationsList::activated()
{
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

void OperationsList::searchChanged()
{
    const QString typed = searchEdit->text();
    ui::applyFilter(desktop.dm().operations, typed.trimmed().isEmpty() ? QString() : ui::containsFilter(QStringLiteral("marka"), typed));
}

bool OperationsList::searchKeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(desktop.dm().operations, e, true); }

void OperationsList::rowDoubleClicked()
{
    if (mode_ == ListMode::Picking || !pricesBox->isChecked()) {
        changeOrChoose();
        return;
    }
    openNorms();
}

void OperationsList::openNorms()
{
    db::Query& oper = desktop.dm().operations;
    if (!oper.isActive() || oper.isEmpty()) return;
    desktop.window<NormRowsWindow>()->openFor(oper.fieldByName(QStringLiteral("id")).asInteger());
}

void OperationsList::add()
{
    OperationCard* card = desktop.window<OperationCard>();
    card->itemEdit->clear();
    card->kindEdit->clear();
    card->productKindBox->setCurrentIndex(0);
    card->setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    card->mode = Card::New;
    card->operationId = 0;
    ui::showModal(card);
}

void OperationsList::changeOrChoose()
{
    db::Query& oper = desktop.dm().operations;
    const bool any = oper.isActive() && !oper.isEmpty();
    if (mode_ == ListMode::Picking) {
        // picking: the chosen operation and its price, scaled by the work window's day off and shift
        if (any && receiver_) {
            const WorkState& shown = desktop.workState();
            PickedOperation p;
            p.itemId = oper.fieldByName(QStringLiteral("i_id")).asInteger();
            p.operationId = oper.fieldByName(QStringLiteral("id")).asInteger();
            p.productKind = int(oper.fieldByName(QStringLiteral("naimen")).asInteger());
            p.price = scaledPiecePrice(oper.fieldByName(QStringLiteral("cena")).asFloat(), shown.dayOff, shown.shift);
            p.description = operationDescription(oper.fieldByName(QStringLiteral("MARKA")).asString(),
                                                 oper.fieldByName(QStringLiteral("VID")).asString(), p.productKind);
            receiver_(p);
        }
        close();
        return;
    }
    if (!any) return;
    OperationCard* card = desktop.window<OperationCard>();
    card->setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    card->mode = Card::Change;
    card->operationId = oper.fieldByName(QStringLiteral("id")).asInteger();
    card->itemEdit->setText(oper.fieldByName(QStringLiteral("MARKA")).asString().trimmed());
    card->kindEdit->setText(oper.fieldByName(QStringLiteral("VID")).asString().trimmed());
    card->productKindBox->setCurrentIndex(oper.fieldByName(QStringLiteral("NAIMEN")).asInteger() == 0 ? 0 : 1);
    card->itemId = oper.fieldByName(QStringLiteral("i_id")).asInteger();
    card->operationKindId = oper.fieldByName(QStringLiteral("oper_vid")).asInteger();
    ui::showModal(card);
}

void OperationsList::remove()
{
    DataModule& dm = desktop.dm();
    db::Query& oper = dm.operations;
    if (!oper.isActive() || oper.isEmpty()) return;
    const qint64 id = oper.fieldByName(QStringLiteral("id")).asInteger();
    if (refusedAsReserved(id, QStringLiteral("Операция «%1»").arg(oper.fieldByName(QStringLiteral("VID")).asString().trimmed()))) return;
    // Records of a deleted operation would lose their names and prices in every list and report.
    auto refused = [](qint64 records) {
        return refusedWhileUsed(QStringLiteral("Операцию нельзя удалить, по ней заведены"), {{QStringLiteral("сдельные работы"), records}});
    };
    if (refused(recordsOfOperation(dm.connection, id))) return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить операцию?"))) return;
    qint64 records = 0;
    {
        // the operation goes with its norm rows, or nothing goes; counted again under the
        // operation's lock, so a record saved on another workstation meanwhile keeps it
        db::Transaction tx(dm.connection);
        lockOperationForDeletion(dm.connection, id);
        records = recordsOfOperation(dm.connection, id);
        if (records == 0) {
            deleteRows(dm.connection, "accounts_dep.norm", "o_id", {id});
            deleteRows(dm.connection, "accounts_dep.oper", "id", {id});
            tx.commit();
        }
    }
    oper.reopenAt(oper.recNo());
    refused(records);
}

void OperationsList::exportWorkbook()
{
    exportRows.close();
    exportRows.open();
    ui::Hourglass wait;
    if (!desktop.sharedWorkbook().open()) {
        exportRows.close();
        return;
    }
    desktop.sharedWorkbook().setName(QStringLiteral("Операции"));
    ExportProgress progress(exportButton, exportRows.recordCount());
    exportRows.first();
    desktop.sharedWorkbook().write(1, 1, QStringLiteral("Марка"));
    desktop.sharedWorkbook().write(2, 1, QStringLiteral("Операция"));
    desktop.sharedWorkbook().write(3, 1, QStringLiteral("Цена"));
    desktop.sharedWorkbook().write(4, 1, QStringLiteral("Вид"));
    int row = 2;
    const int marka = exportRows.fieldIndex(QStringLiteral("MARKA")), vid = exportRows.fieldIndex(QStringLiteral("VID")),
              cena = exportRows.fieldIndex(QStringLiteral("cena")), naimen = exportRows.fieldIndex(QStringLiteral("naimen"));
    for (int r = 0; r < exportRows.recordCount(); ++r, ++row) {
        desktop.sharedWorkbook().write(1, row, exportRows.text(r, marka).trimmed());
        desktop.sharedWorkbook().write(2, row, exportRows.text(r, vid).trimmed());
        const QVariant price = exportRows.value(r, cena);
        desktop.sharedWorkbook().write(3, row, price.isValid() ? db::formatGeneral(price.toDouble()) : QString());
        desktop.sharedWorkbook().write(4, row, productKindText(exportRows.value(r, naimen).toLongLong()));
        progress.step(r + 1);
    }
    desktop.sharedWorkbook().show();
    exportRows.close();
}

} // namespace app
