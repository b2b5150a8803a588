#include "Unit5.h"

#include "platform/ui/ListKit.h"
#include "Unit2.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "core/Guards.h"
#include "core/Picking.h"
#include "platform/db/Command.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>
#include <QKeyEvent>

namespace app {

TForm5::TForm5(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DBGrid1->setColumns({
        {QStringLiteral("fio"), QStringLiteral("ФИО")},
        {QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность")},
    });
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setColumnWidth(0, 300);
    DBGrid1->setColumnWidth(1, 200);
    DBGrid1->setQuery(&forms.dm().Workers);
    ui::onKeyDown(Edit1, this, [this](const QKeyEvent* e) { return Edit1KeyDown(e); });

    ui::on(DBGrid1, &ui::DataGrid::recordDoubleClicked, this, [this] { Button2Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
}

void TForm5::OpenMaintenance()
{
    TDataModule6& dm = forms.dm();
    Tag = Pick::Maintenance;
    dm.Workers.open();
    ui::showMaintenanceButtons(Button1, Button2, Button3);
    ui::showModal(this);
    dm.Workers.close();
}

void TForm5::OpenPicking(int tag, Receiver receiver)
{
    TDataModule6& dm = forms.dm();
    Tag = tag;
    dm.Workers.open();
    ui::showPickingButtons(Button1, Button2, Button3, Edit1);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    dm.Workers.close();
}

void TForm5::FormActivate()
{
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm5::Edit1Change() { ui::applySearch(forms.dm().Workers, QStringLiteral("fio"), Edit1->text()); }

bool TForm5::Edit1KeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(forms.dm().Workers, e, true); }

void TForm5::Button1Click()
{
    TForm2* card = forms.form2();
    TDataModule6& dm = forms.dm();
    card->Edit1->clear();
    card->setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    card->Tag = Card::New;
    card->PersonId = 0;
    card->OpenLists();
    const int rn = dm.Workers.recNo();
    ui::showModal(card);
    dm.Workers.reopenAt(rn);
}

void TForm5::Button2Click()
{
    db::Query& workers = forms.dm().Workers;
    if (Tag != Pick::Maintenance) {
        // picking: the chosen worker goes to the caller; an empty list hands back nothing
        if (workers.isActive() && workers.recordCount() > 0 && receiver_)
            receiver_(workers.fieldByName(QStringLiteral("fio")).asString().trimmed(),
                      workers.fieldByName(QStringLiteral("id")).asInteger());
        close();
        return;
    }
    if (!workers.isActive() || workers.recordCount() == 0) return;
    TForm2* card = forms.form2();
    const int rn = workers.recNo();
    card->setWindowTitle(QStringLiteral("Изменение данных работника"));
    card->Tag = Card::Change;
    card->OpenLists();
    card->Edit1->setText(workers.fieldByName(QStringLiteral("fio")).asString().trimmed());
    card->PersonId = workers.fieldByName(QStringLiteral("id")).asInteger();
    card->ShowDepartment(workers.fieldByName(QStringLiteral("s_staffpos_hl")).asString());
    ui::showModal(card);
    workers.reopenAt(rn);
    close();
}

void TForm5::Button3Click()
{
    db::Query& workers = forms.dm().Workers;
    if (!workers.isActive() || workers.recordCount() == 0) return;
    const qint64 id = workers.fieldByName(QStringLiteral("id")).asInteger();
    // Records and works of a deleted worker would drop out of the lists and the pay unseen.
    db::Connection& c = forms.dm().ADO_DB;
    auto refused = [](const WorkerUses& uses) {
        return refusedWhileUsed(QStringLiteral("Работника нельзя удалить, на него заведены"),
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
            db::Command& cmd = forms.form2()->cmd_person;
            cmd.setText(QStringLiteral("delete from accounts_dep.person where id =") + db::sqlNumber(id));
            cmd.execute();
            tx.commit();
        }
    }
    workers.reopenAt(rn);
    refused(now);
}

} // namespace app
