#include "Unit4.h"

#include "Unit10.h"
#include "Unit22.h"
#include "core/WorkState.h"
#include "core/Forms.h"
#include "core/Guards.h"
#include "core/Picking.h"
#include "core/Unit6.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ListKit.h"
#include "platform/ui/Modal.h"

#include <QKeyEvent>

namespace app {

namespace sql {
const QStringList XLS_Rep_Oper = {
    QStringLiteral("select izdel.MARKA, vid_oper.VID, oper.NAIMEN,(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn, oper.CENA_new as cena, oper.id, oper.i_id,"),
    QStringLiteral(" oper.VID as oper_vid from accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER where OPER.i_id=IZDEL.id "),
    QStringLiteral("and oper.vid=vid_oper.id order by izdel.marka, vid_oper.vid, oper.naimen"),
};
} // namespace sql

namespace {
QString productKindText(qint64 naimen) { return naimen == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки"); }
} // namespace

TForm4::TForm4(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TDataModule6& dm = forms.dm();
    XLS_Rep.setConnection(&dm.ADO_DB);
    XLS_Rep.setSqlLines(sql::XLS_Rep_Oper);

    using ui::column;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    DBGrid1->setColumns({
        column("MARKA", "Марка", 180),
        column("VID", "Опреция", 190),
        column("cena", "Цена (min)", 85, Qt::AlignRight | Qt::AlignVCenter),
        column("nmn", "Вид", 140),
        column("norma", "Нормы (шт.)", 95, Qt::AlignCenter),
        column("id", "id", 40, left, false),
        column("i_id", "i_id", 40, left, false),
        column("oper_vid", "oper_vid", 40, left, false),
    });
    DBGrid1->setTitlesBoldCentered(true);
    DBGrid1->setQuery(&dm.Oper);
    ui::onKeyDown(Edit1, this, [this](const QKeyEvent* e) { return Edit1KeyDown(e); });

    ui::on(DBGrid1, &ui::DataGrid::recordDoubleClicked, this, [this] { DBGrid1DblClick(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    ui::on(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
}

void TForm4::OpenMaintenance()
{
    db::Query& oper = forms.dm().Oper;
    Tag = Pick::Maintenance;
    oper.open();
    ui::showMaintenanceButtons(Button1, Button2, Button3);
    ui::showModal(this);
    oper.close();
}

void TForm4::OpenPicking(int tag, qint64 operation, Receiver receiver)
{
    db::Query& oper = forms.dm().Oper;
    Tag = tag;
    oper.open();
    if (operation == 0) oper.first();
    else oper.locate(QStringLiteral("id"), operation);
    ui::showPickingButtons(Button1, Button2, Button3, Edit1);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    // The list stays open on the picked row: the dialog reads its base price from it. Turning the
    // search's filter off must not move it to another operation.
    const qint64 shown = oper.isActive() && !oper.isEmpty() ? oper.fieldByName(QStringLiteral("id")).asInteger() : 0;
    ui::endPicking(Button2, Edit1);
    oper.setFiltered(false);
    if (shown != 0) oper.locate(QStringLiteral("id"), shown);
}

void TForm4::FormActivate()
{
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm4::Edit1Change()
{
    const QString typed = Edit1->text();
    ui::applyFilter(forms.dm().Oper, typed.trimmed().isEmpty() ? QString() : ui::containsFilter(QStringLiteral("marka"), typed));
}

bool TForm4::Edit1KeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(forms.dm().Oper, e, true); }

void TForm4::DBGrid1DblClick()
{
    if (Tag != Pick::Maintenance || !CheckBox1->isChecked()) {
        Button2Click();
        return;
    }
    openNorms();
}

void TForm4::openNorms()
{
    db::Query& oper = forms.dm().Oper;
    if (!oper.isActive() || oper.isEmpty()) return;
    forms.form22()->OpenFor(oper.fieldByName(QStringLiteral("id")).asInteger());
}

void TForm4::Button1Click()
{
    TForm10* card = forms.form10();
    card->Edit1->clear();
    card->Edit2->clear();
    card->ComboBox1->setCurrentIndex(0);
    card->setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    card->Tag = Card::New;
    card->OperId = 0;
    ui::showModal(card);
}

void TForm4::Button2Click()
{
    db::Query& oper = forms.dm().Oper;
    const bool any = oper.isActive() && !oper.isEmpty();
    if (Tag != Pick::Maintenance) {
        // picking: the chosen operation and its price, scaled by the work window's day off and shift
        if (any && receiver_) {
            const WorkState& shown = forms.workState();
            Picked p;
            p.ItemId = oper.fieldByName(QStringLiteral("i_id")).asInteger();
            p.OperationId = oper.fieldByName(QStringLiteral("id")).asInteger();
            p.ProductKind = int(oper.fieldByName(QStringLiteral("naimen")).asInteger());
            p.Price = scaledPiecePrice(oper.fieldByName(QStringLiteral("cena")).asFloat(), shown.dayOff, shown.shift);
            TDataModule6& dm = forms.dm();
            dm.Control.close();
            dm.Control.setSql(QStringLiteral("select marka from accounts_dep.izdel where id=") + db::sqlNumber(p.ItemId));
            dm.Control.open();
            p.Description = dm.Control.fieldByName(QStringLiteral("marka")).asString().trimmed() + QStringLiteral("; ");
            dm.Control.close();
            p.Description += oper.fieldByName(QStringLiteral("VID")).asString().trimmed() + QStringLiteral("; ");
            p.Description += productKindText(p.ProductKind);
            receiver_(p);
        }
        close();
        return;
    }
    if (!any) return;
    TForm10* card = forms.form10();
    card->setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    card->Tag = Card::Change;
    card->OperId = oper.fieldByName(QStringLiteral("id")).asInteger();
    card->Edit1->setText(oper.fieldByName(QStringLiteral("MARKA")).asString().trimmed());
    card->Edit2->setText(oper.fieldByName(QStringLiteral("VID")).asString().trimmed());
    card->ComboBox1->setCurrentIndex(oper.fieldByName(QStringLiteral("NAIMEN")).asInteger() == 0 ? 0 : 1);
    card->ItemId = oper.fieldByName(QStringLiteral("i_id")).asInteger();
    card->KindId = oper.fieldByName(QStringLiteral("oper_vid")).asInteger();
    ui::showModal(card);
}

void TForm4::Button3Click()
{
    TDataModule6& dm = forms.dm();
    db::Query& oper = dm.Oper;
    if (!oper.isActive() || oper.isEmpty()) return;
    const qint64 id = oper.fieldByName(QStringLiteral("id")).asInteger();
    if (refusedAsReserved(id, QStringLiteral("Операция «%1»").arg(oper.fieldByName(QStringLiteral("VID")).asString().trimmed()))) return;
    // Records of a deleted operation would lose their names and prices in every list and report.
    auto refused = [](qint64 records) {
        return refusedWhileUsed(QStringLiteral("Операцию нельзя удалить, по ней заведены"), {{QStringLiteral("сдельные работы"), records}});
    };
    if (refused(recordsOfOperation(dm.ADO_DB, id))) return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить операцию?"))) return;
    qint64 records = 0;
    {
        // the operation goes with its norm rows, or nothing goes; counted again under the
        // operation's lock, so a record saved on another workstation meanwhile keeps it
        db::Transaction tx(dm.ADO_DB);
        lockOperationForDeletion(dm.ADO_DB, id);
        records = recordsOfOperation(dm.ADO_DB, id);
        if (records == 0) {
            dm.DelSmena.setText(QStringLiteral("delete from accounts_dep.norm where o_id=") + db::sqlNumber(id));
            dm.DelSmena.execute();
            dm.Oper_del.paramByName(QStringLiteral("id")).setAsInteger(id);
            dm.Oper_del.execute();
            tx.commit();
        }
    }
    oper.reopenAt(oper.recNo());
    refused(records);
}

void TForm4::Button5Click()
{
    TDataModule6& dm = forms.dm();
    XLS_Rep.close();
    XLS_Rep.open();
    ui::Hourglass wait;
    if (ExcelOpen(QString(), dm.ExcelApp) == -1) {
        XLS_Rep.close();
        return;
    }
    dm.ExcelApp.setName(QStringLiteral("Операции"));
    ExcelProgress progress(Button5, XLS_Rep.recordCount());
    XLS_Rep.first();
    ExcelWriteCell(1, 1, 1, QStringLiteral("Марка"), dm.ExcelApp);
    ExcelWriteCell(1, 2, 1, QStringLiteral("Операция"), dm.ExcelApp);
    ExcelWriteCell(1, 3, 1, QStringLiteral("Цена"), dm.ExcelApp);
    ExcelWriteCell(1, 4, 1, QStringLiteral("Вид"), dm.ExcelApp);
    int row = 2;
    const int marka = XLS_Rep.fieldIndex(QStringLiteral("MARKA")), vid = XLS_Rep.fieldIndex(QStringLiteral("VID")),
              cena = XLS_Rep.fieldIndex(QStringLiteral("cena")), naimen = XLS_Rep.fieldIndex(QStringLiteral("naimen"));
    for (int r = 0; r < XLS_Rep.recordCount(); ++r, ++row) {
        ExcelWriteCell(1, 1, row, XLS_Rep.text(r, marka).trimmed(), dm.ExcelApp);
        ExcelWriteCell(1, 2, row, XLS_Rep.text(r, vid).trimmed(), dm.ExcelApp);
        const QVariant price = XLS_Rep.value(r, cena);
        ExcelWriteCell(1, 3, row, price.isValid() ? db::formatGeneral(price.toDouble()) : QString(), dm.ExcelApp);
        ExcelWriteCell(1, 4, row, productKindText(XLS_Rep.value(r, naimen).toLongLong()), dm.ExcelApp);
        progress.step(r + 1);
    }
    ExcelSetVisible(true, dm.ExcelApp);
    XLS_Rep.close();
}

} // namespace app
