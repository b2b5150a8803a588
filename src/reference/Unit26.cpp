/*
 * The nomenclature groups, as a list with maintenance or picking. OpenMaintenance shows every
 * group with add, change and delete. OpenPicking narrows the window and filters to groups in use,
 * hides the second column, add and delete, and hands the picked caption and id to a receiver;
 * afterwards it puts it all back. Tag decides what the search box and a double click do. Deletion
 * counts what is booked to the group and removes it only when nothing is.
 */
#include "Unit26.h"

#include "platform/ui/ListKit.h"
#include "Unit29.h"
#include "core/Forms.h"
#include "core/Guards.h"
#include "core/Unit6.h"
#include "core/Picking.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace app {

namespace {
// The groups in use; picking keeps this filter under any search text.
const QString inUse = QStringLiteral("b_excluded=0");
}

TForm26::TForm26(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TDataModule6& dm = forms.dm();
    item.setConnection(&dm.ADO_DB);
    // Only level-2 classifier items are listed; s_excl holds "V" for an excluded group and fills
    // the second column.
    item.setSql(QStringLiteral("select *, case when b_excluded=1  then 'V' else '' end as s_excl from cmn_classifier.item where id_level=2 order by s_caption"));
    item_gds.setConnection(&dm.ADO_DB);
    // One row with three counts: goods in the group (:id_nom3), accounts_dep.fatigue rows whose
    // id_nom is the group (:id_nom1), and shift records whose item belongs to the group
    // (:id_nom2).
    item_gds.setSqlLines({
        QStringLiteral("select (select count(gds.*) cnt_gds from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = :id_nom3),"),
        QStringLiteral("(select count(f.*) cnt_f from accounts_dep.fatigue f where f.id_nom = :id_nom1),"),
        QStringLiteral("(select count(s.*) cnt_s from accounts_dep.smena s,cmn_gds_and_srv.gds_and_srv gds where gds.id = s.i_id and gds.id_class_item = :id_nom2)"),
    });
    for (const char* p : {"id_nom1", "id_nom2", "id_nom3"}) item_gds.paramByName(QString::fromLatin1(p)).setType(db::ParamType::Numeric);

    DBGrid1->setColumns({
        {QStringLiteral("s_caption"), QStringLiteral("Наименование")},
        {QStringLiteral("s_excl"), QStringLiteral("Не используется"), Qt::AlignCenter},
    });
    DBGrid1->setColumnWidth(0, 330);
    DBGrid1->setColumnWidth(1, 110);
    DBGrid1->setQuery(&item);
    // The maintenance width; OpenPicking narrows it to 460 and sets 585 again afterwards.
    resize(585, height());
    ui::onKeyDown(Edit1, this, [this](const QKeyEvent* e) { return Edit1KeyDown(e); });

    ui::on(DBGrid1, &ui::DataGrid::recordDoubleClicked, this, [this] { DBGrid1DblClick(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { DBGrid1DblClick(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

    // the list is open from its creation on
    if (dm.ADO_DB.connected()) ui::runHandler([this] { item.open(); });
}

void TForm26::OpenMaintenance()
{
    // Maintenance Tag makes a double click open the card and the search box use the plain search.
    Tag = Pick::Maintenance;
    item.open();
    Button3->setText(QStringLiteral("Изменить"));
    Button1->setVisible(true);
    Button2->setVisible(true);
    ui::showModal(this);
    // The list is closed once the modal window returns and opened again by the next open call.
    item.close();
}

void TForm26::OpenPicking(int tag, Receiver receiver)
{
    // Only Pick::AuxWork is treated as picking by the search box and the double click; any other
    // tag given here behaves like maintenance there.
    Tag = tag;
    Edit1->clear();
    item.setFilter(inUse);
    item.setFiltered(true);
    Button3->setText(QStringLiteral("Выбрать"));
    Button1->setVisible(false);
    Button2->setVisible(false);
    DBGrid1->setColumnShown(1, false);
    resize(460, height());
    item.open();
    // The receiver exists only while the picking window is shown.
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    Button1->setVisible(true);
    Button2->setVisible(true);
    item.close();
    DBGrid1->setColumnShown(1, true);
    // the window system may still report the narrow width it was shown with: take that first
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    resize(585, height());
    // Tag goes back before the box is cleared, so the change handler applies the maintenance
    // search, which for empty text switches the filter off.
    Tag = Pick::Maintenance;   // the box is cleared as maintenance knows it: no filter at all
    Edit1->clear();
    item.setFiltered(false);
}

void TForm26::Edit1Change()
{
    // While picking, the groups not in use stay out whatever is typed.
    if (Tag == Pick::AuxWork) {
        // Typing "Ма" gives "b_excluded=0 and s_caption like 'Ма%'"; an empty box gives the in-use
        // filter alone.
        item.setFilter(Edit1->text().isEmpty() ? inUse : inUse + QStringLiteral(" and ") + ui::startsWithFilter(QStringLiteral("s_caption"), Edit1->text()));
        item.setFiltered(true);
        return;
    }
    // Empty text switches the filter off, so every group is listed again.
    ui::applySearch(item, QStringLiteral("s_caption"), Edit1->text());
}

// With consumeAll set, keys that type nothing are swallowed, and Up and Down move the list.
bool TForm26::Edit1KeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(item, e, true); }

void TForm26::Button2Click()
{
    TForm29* card = forms.form29();
    // The position is kept by record number, so after the card closes the cursor returns to the
    // same place in the list.
    const int rn = item.recNo();
    card->Edit1->clear();
    card->Tag = Card::New;
    card->GroupId = 0;
    ui::showModal(card);
    // rn is 0 when no record was current, and the position is then left alone.
    if (item.isActive() && item.recordCount() > 0 && rn > 0) item.setRecNo(rn);
}

void TForm26::DBGrid1DblClick()
{
    const bool any = item.isActive() && item.recordCount() > 0;
    // When picking, a double click or "Выбрать" hands over caption and id and closes the window;
    // an empty list closes it with nothing handed over.
    if (Tag == Pick::AuxWork) {
        if (any && receiver_)
            receiver_(item.fieldByName(QStringLiteral("s_caption")).asString(), item.fieldByName(QStringLiteral("id")).asInteger());
        close();
        return;
    }
    // In maintenance there is nothing to change on an empty list.
    if (!any) return;
    TForm29* card = forms.form29();
    const int rn = item.recNo();
    card->Tag = Card::Change;
    card->GroupId = item.fieldByName(QStringLiteral("id")).asInteger();
    // The card gets the trimmed caption, and its check box shows whether the group is excluded.
    card->Edit1->setText(item.fieldByName(QStringLiteral("s_caption")).asString().trimmed());
    card->CheckBox1->setChecked(item.fieldByName(QStringLiteral("b_excluded")).asInteger() != 0);
    ui::showModal(card);
    if (item.isActive() && item.recordCount() > 0) item.setRecNo(rn);
}

void TForm26::Button1Click()
{
    // An empty list has nothing to delete.
    if (!item.isActive() || item.recordCount() == 0) return;
    TDataModule6& dm = forms.dm();
    const qint64 id = item.fieldByName(QStringLiteral("id")).asInteger();
    // All three parameters get the same group id.
    for (const char* p : {"id_nom1", "id_nom2", "id_nom3"}) item_gds.paramByName(QString::fromLatin1(p)).setAsInteger(id);
    qint64 items = 0, works = 0, records = 0;
    {
        // counted under the group's lock: an hourly work being saved into the group on another
        // workstation right now is counted, and none is saved into it once it is gone
        db::Transaction tx(dm.ADO_DB);
        lockGroupForDeletion(dm.ADO_DB, id);
        item_gds.close();
        item_gds.open();
        items = item_gds.fieldByName(QStringLiteral("cnt_gds")).asInteger();
        works = item_gds.fieldByName(QStringLiteral("cnt_f")).asInteger();
        records = item_gds.fieldByName(QStringLiteral("cnt_s")).asInteger();
        item_gds.close();
        // The delete commits in the same transaction only when all three counts are zero;
        // otherwise nothing is written.
        if (items == 0 && works == 0 && records == 0) {
            dm.DelSmena.setText(QStringLiteral("DELETE FROM cmn_classifier.item WHERE id=") + db::sqlNumber(id));
            dm.DelSmena.execute();
            tx.commit();
        }
    }
    // Goods are reported first, so a group with both goods and operations gets the goods message.
    if (items > 0) {
        ui::Dialogs::error(QStringLiteral("В номенклатурной группе есть изделия."), QStringLiteral("Удаление"));
        return;
    }
    if (works > 0 || records > 0) {
        ui::Dialogs::error(QStringLiteral("В номенклатурной группе есть операции."), QStringLiteral("Удаление"));
        return;
    }
    // The list is read again at the same record number, so the deleted group is gone and the
    // cursor stays near its place.
    item.reopenAt(item.recNo());
}

} // namespace app
