#include "OperationKindsList.h"

#include "platform/ui/ListKit.h"
#include "OperationKindCard.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/DataModule.h"
#include "core/Guards.h"
#include "desktop/Modes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>
#include <QKeyEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<OperationKindsList> registration;

OperationKindsList::OperationKindsList(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    kindsGrid->setColumns({{QStringLiteral("VID"), QStringLiteral("Операции")}});
    kindsGrid->setColumnWidth(0, 300);
    kindsGrid->setQuery(&desktop.dm().operationKinds);
    ui::onKeyDown(searchEdit, this, [this](const QKeyEvent* e) { return searchKeyDown(e); });

    ui::on(kindsGrid, &ui::DataGrid::recordDoubleClicked, this, [this] { changeOrChoose(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { changeOrChoose(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(searchEdit, &QLineEdit::textChanged, this, [this] { searchChanged(); });
}

void OperationKindsList::openMaintenance()
{
    db::Query& kinds = desktop.dm().operationKinds;
    mode_ = ListMode::Maintenance;
    kinds.setFiltered(false);
    kinds.open();
    ui::showMaintenanceButtons(addButton, changeButton, deleteButton);
    ui::showModal(this);
    kinds.close();
}

void OperationKindsList::openPicking(Receiver receiver)
{
    db::Query& kinds = desktop.dm().operationKinds;
    mode_ = ListMode::Picking;
    kinds.open();
    ui::showPickingButtons(addButton, changeButton, deleteButton, searchEdit);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    ui::endPicking(changeButton, searchEdit);
    kinds.close();
}

void OperationKindsList::activated()
{
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

void OperationKindsList::searchChanged() { ui::applySearch(desktop.dm().operationKinds, QStringLiteral("vid"), searchEdit->text()); }

bool OperationKindsList::searchKeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(desktop.dm().operationKinds, e, true); }

void OperationKindsList::add()
{
    OperationKindCard* card = desktop.window<OperationKindCard>();
    card->nameEdit->clear();
    card->setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    card->mode = Card::New;
    card->operationKindId = 0;
    ui::showModal(card);
}

void OperationKindsList::changeOrChoose()
{
    db::Query& kinds = desktop.dm().operationKinds;
    const bool any = kinds.isActive() && kinds.recordCount() > 0;
    if (mode_ == ListMode::Picking) {
        // picking: with no rows the card gets an empty kind
        if (receiver_)
            receiver_(any ? kinds.fieldByName(QStringLiteral("vid")).asString().trimmed() : QString(),
                      any ? kinds.fieldByName(QStringLiteral("id")).asInteger() : 0);
        close();
        return;
    }
    if (!any) return;
    OperationKindCard* card = desktop.window<OperationKindCard>();
    card->setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    card->mode = Card::Change;
    card->operationKindId = kinds.fieldByName(QStringLiteral("id")).asInteger();
    card->nameEdit->setText(kinds.fieldByName(QStringLiteral("vid")).asString().trimmed());
    ui::showModal(card);
}

void OperationKindsList::remove()
{
    db::Query& kinds = desktop.dm().operationKinds;
    if (!kinds.isActive() || kinds.recordCount() == 0) return;
    const qint64 id = kinds.fieldByName(QStringLiteral("id")).asInteger();
    if (refusedAsReserved(id, QStringLiteral("Вид операции «%1»").arg(kinds.fieldByName(QStringLiteral("vid")).asString().trimmed())))
        return;
    // Operations and works of a deleted kind would drop out of the lists and the pay unseen.
    const KindUses uses = kindUses(desktop.dm().connection, id);
    if (refusedWhileUsed(QStringLiteral("Вид операции нельзя удалить, его используют"),
                         {{QStringLiteral("расценки"), uses.operations}, {QStringLiteral("хоз. работы и ср. сдельная"), uses.works}}))
        return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить вид операции?"))) return;
    const int rn = kinds.recNo();
    kinds.remove();
    kinds.reopenAt(rn);
}

} // namespace app
