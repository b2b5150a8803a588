#include "WorkersList.h"

#include "platform/ui/ListKit.h"
#include "WorkerCard.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/DataModule.h"
#include "core/Guards.h"
#include "desktop/Modes.h"
#include "platform/db/Command.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>
#include <algorithm>
#include <QKeyEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<WorkersList> registration;

WorkersList::WorkersList(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    workersGrid->setColumns({
        {QStringLiteral("tab_no"), QStringLiteral("Таб. №")},
        {QStringLiteral("fio"), QStringLiteral("ФИО")},
        {QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность")},
    });
    workersGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    workersGrid->setColumnWidth(0, 70);
    workersGrid->setColumnWidth(1, 255);
    workersGrid->setColumnWidth(2, 175);
    workersGrid->setQuery(&desktop.dm().workers);
    ui::onKeyDown(searchEdit, this, [this](const QKeyEvent* e) { return searchKeyDown(e); });

    ui::on(workersGrid, &ui::DataGrid::recordDoubleClicked, this, [this] { changeOrChoose(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { changeOrChoose(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(searchEdit, &QLineEdit::textChanged, this, [this] { searchChanged(); });
}

void WorkersList::openMaintenance()
{
    DataModule& dm = desktop.dm();
    mode_ = ListMode::Maintenance;
    dm.workers.open();
    ui::showMaintenanceButtons(addButton, changeButton, deleteButton);
    ui::showModal(this);
    dm.workers.close();
}

void WorkersList::openPicking(Receiver receiver)
{
    DataModule& dm = desktop.dm();
    mode_ = ListMode::Picking;
    dm.workers.open();
    ui::showPickingButtons(addButton, changeButton, deleteButton, searchEdit);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    dm.workers.close();
}

void WorkersList::activated()
{
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

void WorkersList::searchChanged()
{
    // digits look a worker up by the start of his personnel number, anything else by his name
    const QString typed = searchEdit->text();
    const bool number = !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isDigit(); });
    ui::applySearch(desktop.dm().workers, number ? QStringLiteral("tab_no") : QStringLiteral("fio"), typed);
}

bool WorkersList::searchKeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(desktop.dm().workers, e, true); }

void WorkersList::add()
{
    WorkerCard* card = desktop.window<WorkerCard>();
    DataModule& dm = desktop.dm();
    card->setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    card->mode = Card::New;
    card->openLists();
    card->showNew();
    const int rn = dm.workers.recNo();
    ui::showModal(card);
    dm.workers.reopenAt(rn);
}

void WorkersList::changeOrChoose()
{
    db::Query& workers = desktop.dm().workers;
    if (mode_ == ListMode::Picking) {
        // picking: the chosen worker goes to the caller; an empty list hands back nothing
        if (workers.isActive() && workers.recordCount() > 0 && receiver_)
            receiver_(workers.fieldByName(QStringLiteral("fio")).asString().trimmed(),
                      workers.fieldByName(QStringLiteral("id")).asInteger());
        close();
        return;
    }
    if (!workers.isActive() || workers.recordCount() == 0) return;
    WorkerCard* card = desktop.window<WorkerCard>();
    const int rn = workers.recNo();
    card->setWindowTitle(QStringLiteral("Изменение данных работника"));
    card->mode = Card::Change;
    card->openLists();
    card->showWorker(workerStaff(desktop.dm().connection, workers.fieldByName(QStringLiteral("id")).asInteger()));
    ui::showModal(card);
    workers.reopenAt(rn);
    close();
}

void WorkersList::remove()
{
    db::Query& workers = desktop.dm().workers;
    if (!workers.isActive() || workers.recordCount() == 0) return;
    const qint64 id = workers.fieldByName(QStringLiteral("id")).asInteger();
    // Records and works of a deleted worker would drop out of the lists and the pay unseen.
    db::Connection& c = desktop.dm().connection;
    auto refused = [](const WorkerUses& uses) {
        return refusedWhileUsed(
            QStringLiteral("Работника нельзя удалить, на него заведены"),
            {{QStringLiteral("сдельные работы"), uses.records}, {QStringLiteral("хоз. работы и ср. сдельная"), uses.works}});
    };
    if (refused(workerUses(c, id))) return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить работника?"))) return;
    const int rn = workers.recNo();
    WorkerUses now;
    {
        // counted again under the worker's lock: a record saved on another workstation while the
        // question was open, or being saved right now, keeps the worker
        db::Transaction tx(c);
        lockWorkerForDeletion(c, id);
        now = workerUses(c, id);
        if (now.records == 0 && now.works == 0) {
            deleteRows(c, "accounts_dep.person", "id", {id});
            tx.commit();
        }
    }
    workers.reopenAt(rn);
    refused(now);
}

} // namespace app
