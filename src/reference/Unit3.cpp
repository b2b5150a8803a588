#include "Unit3.h"

#include "platform/ui/ListKit.h"
#include "Unit7.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "core/Guards.h"
#include "core/Picking.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>
#include <QKeyEvent>

namespace app {

TForm3::TForm3(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DBGrid1->setColumns({
        {QStringLiteral("marka"), QStringLiteral("Марка изделия")},
        {QStringLiteral("nom"), QStringLiteral("Номенклатурная группа")},
        {QStringLiteral("massa"), QStringLiteral("Коробки"), Qt::AlignLeft | Qt::AlignVCenter},
    });
    DBGrid1->setColumnWidth(0, 200);
    DBGrid1->setColumnWidth(1, 220);
    DBGrid1->setColumnWidth(2, 70);
    DBGrid1->setQuery(&forms.dm().Izdel);
    ui::onKeyDown(Edit1, this, [this](const QKeyEvent* e) { return Edit1KeyDown(e); });

    Izdel_Smena.setConnection(&forms.dm().ADO_DB);
    Izdel_Smena.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.smena s where s.i_id =:id_ii and s.\"data\">=:dt"));
    Izdel_Smena.paramByName(QStringLiteral("id_ii")).setType(db::ParamType::Integer);
    Izdel_Smena.paramByName(QStringLiteral("dt")).setType(db::ParamType::Date);
    ii_oper.setConnection(&forms.dm().ADO_DB);
    ii_oper.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.oper o where o.i_id =:id_ii"));
    ii_oper.paramByName(QStringLiteral("id_ii")).setType(db::ParamType::Integer);

    ui::on(DBGrid1, &ui::DataGrid::recordDoubleClicked, this, [this] { Button2Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
}

void TForm3::OpenMaintenance()
{
    db::Query& items = forms.dm().Izdel;
    Tag = Pick::Maintenance;
    items.open();
    ui::showMaintenanceButtons(Button1, Button2, Button3);
    ui::showModal(this);
    items.close();
}

void TForm3::OpenPicking(int tag, Receiver receiver)
{
    db::Query& items = forms.dm().Izdel;
    Tag = tag;
    items.open();
    ui::showPickingButtons(Button1, Button2, Button3, Edit1);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    ui::endPicking(Button2, Edit1);
    items.close();
}

void TForm3::FormActivate()
{
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm3::Edit1Change() { ui::applySearch(forms.dm().Izdel, QStringLiteral("marka"), Edit1->text()); }

bool TForm3::Edit1KeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(forms.dm().Izdel, e, false); }

void TForm3::Button1Click()
{
    db::Query& items = forms.dm().Izdel;
    TForm7* card = forms.form7();
    const int rn = items.recNo();
    card->Edit1->clear();
    card->Edit2->clear();
    card->setWindowTitle(QStringLiteral("Заведение нового изделия (7)"));
    card->Tag = Card::New;
    card->ItemId = 0;
    card->OpenGroups();
    ui::showModal(card);
    card->CloseGroups();
    if (items.recordCount() > 0 && rn > 0) items.setRecNo(rn);   // the card reopened the list
}

void TForm3::Button2Click()
{
    db::Query& items = forms.dm().Izdel;
    const bool any = items.isActive() && items.recordCount() > 0;
    if (Tag != Pick::Maintenance) {
        // picking: with no rows the operation card gets an empty mark and 0
        if (receiver_)
            receiver_(any ? items.fieldByName(QStringLiteral("marka")).asString().trimmed() : QString(),
                      any ? items.fieldByName(QStringLiteral("id")).asInteger() : 0);
        close();
        return;
    }
    if (!any) return;
    TForm7* card = forms.form7();
    const int rn = items.recNo();
    card->setWindowTitle(QStringLiteral("Изменение данных изделия (7)"));
    card->Tag = Card::Change;
    card->ItemId = items.fieldByName(QStringLiteral("id")).asInteger();
    card->Edit1->setText(items.fieldByName(QStringLiteral("marka")).asString().trimmed());
    // boxes per piece as the card's field takes them: a point as the separator
    const db::Field massa = items.fieldByName(QStringLiteral("massa"));
    card->Edit2->setText(massa.isNull() ? QString() : db::sqlNumber(massa.asFloat()));
    card->OpenGroups();
    card->cb_item->setKeyValue(items.fieldByName(QStringLiteral("id_class_item")).asInteger());
    ui::showModal(card);
    card->CloseGroups();
    if (items.recordCount() > 0) items.setRecNo(rn);
}

void TForm3::Button3Click()
{
    TDataModule6& dm = forms.dm();
    db::Query& items = dm.Izdel;
    if (!items.isActive() || items.recordCount() == 0) return;
    const qint64 id = items.fieldByName(QStringLiteral("id")).asInteger();
    if (refusedAsReserved(id, QStringLiteral("Изделие «%1»").arg(items.fieldByName(QStringLiteral("marka")).asString().trimmed())))
        return;
    const QString idText = db::sqlNumber(id);
    const int rn = items.recNo();

    // records since the first day of last month of the year 2000: every record there is
    const int month = QDate::currentDate().month();
    Izdel_Smena.close();
    Izdel_Smena.paramByName(QStringLiteral("id_ii")).setAsInteger(id);
    Izdel_Smena.paramByName(QStringLiteral("dt")).setAsDate(QDate(2000, month == 1 ? 12 : month - 1, 1));
    Izdel_Smena.open();
    ii_oper.close();
    ii_oper.paramByName(QStringLiteral("id_ii")).setAsInteger(id);
    ii_oper.open();
    const qint64 records = Izdel_Smena.fieldByName(QStringLiteral("cnt")).asInteger();
    const qint64 operations = ii_oper.fieldByName(QStringLiteral("cnt")).asInteger();

    // What one "Yes" deletes goes in one transaction: all of it, or nothing and the database's
    // message. No step may leave records pointing at gone operations, nor operations at a gone
    // item: while records remain, the operations go only together with them.
    const QString deleteOperations = QStringLiteral("delete from accounts_dep.oper o where o.i_id =") + idText;
    const QString deleteTheirNorms =
        QStringLiteral("delete from accounts_dep.norm n where n.o_id in (select o.id from accounts_dep.oper o where o.i_id =") + idText + u')';
    bool operationsGo = false;
    if (operations > 0 && ui::Dialogs::ask(QStringLiteral("По изделию есть расценки они будут удалены!!!"))) {
        operationsGo = true;
        if (records == 0) {
            // counted again under the operations' locks: a record saved on another workstation while
            // the question was open, or being saved right now, keeps them
            qint64 recordsNow = 0;
            {
                db::Transaction tx(dm.ADO_DB);
                lockItemOperationsForDeletion(dm.ADO_DB, id);
                recordsNow = recordsOfItem(dm.ADO_DB, id);
                if (recordsNow == 0) {
                    dm.DelSmena.setText(deleteTheirNorms);
                    dm.DelSmena.execute();
                    dm.DelSmena.setText(deleteOperations);
                    dm.DelSmena.execute();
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
                db::Transaction tx(dm.ADO_DB);
                // records being saved for its operations right now are in before the records go
                if (operationsGo) lockItemOperationsForDeletion(dm.ADO_DB, id);
                dm.DelSmena.setText(QStringLiteral("delete from accounts_dep.smena s where s.i_id =") + idText);
                dm.DelSmena.execute();
                if (operationsGo) {
                    dm.DelSmena.setText(deleteTheirNorms);
                    dm.DelSmena.execute();
                    dm.DelSmena.setText(deleteOperations);
                    dm.DelSmena.execute();
                }
                dm.DelSmena.setText(QStringLiteral("delete from cmn_gds_and_srv.gds_and_srv  where id=") + idText);
                dm.DelSmena.execute();
                tx.commit();
            }
        } else if (operationsGo) {
            refusedWhileUsed(QStringLiteral("Расценки изделия не удалены, по ним заведены"), {{QStringLiteral("сдельные работы"), records}});
        }
    } else if (ui::Dialogs::ask(QStringLiteral("Удалить изделие? "))) {
        if (!(operationsStay && refusedWhileUsed(QStringLiteral("Изделие не удалено, по нему остались"), {{QStringLiteral("расценки"), operations}}))) {
            dm.DelSmena.setText(QStringLiteral("delete from cmn_gds_and_srv.gds_and_srv  where id=") + idText);
            dm.DelSmena.execute();
        }
    }
    items.reopenAt(rn);
}

} // namespace app
