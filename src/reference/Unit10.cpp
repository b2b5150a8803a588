/*
 * The operation card: two pick buttons open other lists in picking mode and get back the text and
 * id of an item and of a kind of operation, and Button1 writes the operation. A new one is checked
 * for a duplicate with the same kind, combo box index and item, then inserted in one transaction
 * together with a zero norm row, and the norm window opens on it. A changed one is checked against
 * every other operation and updated in place. Either way the operations list is reopened so it
 * shows the write.
 */
#include "Unit10.h"

#include "Unit22.h"
#include "Unit3.h"
#include "Unit8.h"
#include "core/Forms.h"
#include "core/Guards.h"
#include "core/Picking.h"
#include "core/Unit6.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <libpq-fe.h>

namespace app {

TForm10::TForm10(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Button2 closes the card without writing; only Button1 validates and writes.
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

void TForm10::FormActivate() { Button3->setFocus(); }

void TForm10::Button3Click()
{
    // The callback fills both the shown mark and ItemId; the statements use only ItemId, and Edit1
    // serves only the empty check.
    forms.form3()->OpenPicking(Pick::OperationCard, [this](const QString& mark, qint64 id) {
        Edit1->setText(mark);
        ItemId = id;
    });
}

void TForm10::Button4Click()
{
    forms.form8()->OpenPicking(Pick::OperationCard, [this](const QString& name, qint64 id) {
        Edit2->setText(name);
        KindId = id;
    });
}

void TForm10::Button1Click()
{
    TDataModule6& dm = forms.dm();
    // Only the shown texts are checked, after trimming, so a text of spaces counts as empty.
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()) {
        ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // n is the combo box's row index as stored in naimen (the first entry gives 0); k and i are
    // the picked ids as SQL numbers.
    const QString n = QString::number(ComboBox1->currentIndex()), k = db::sqlNumber(KindId), i = db::sqlNumber(ItemId);
    qint64 created = 0;
    // The list sets Tag before opening the card; anything other than Card::New is treated as a
    // change of OperId.
    if (Tag == Card::New) {
        // When a duplicate is reported the card stays open and nothing is written.
        if (dm.CheckDuplicate(QStringLiteral("select count(ID) as cnt from accounts_dep.OPER where vid=") + k + QStringLiteral(" and naimen=")
                                  + n + QStringLiteral(" and i_id=") + i,
                              QStringLiteral("Операция с такими параметрами уже заведена!")))
            return;
        // A new operation gets its first norm row at once (norm, price and bonus 0): the list shows
        // only operations with norm rows, and the norm window opens on it for the real figures.
        db::Transaction tx(dm.ADO_DB);
        dm.Oper_ins.setText(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new)values (") + k + QStringLiteral(", ") + n
                            + QStringLiteral(", ") + i + QStringLiteral(", 0) returning id"));
        // The insert returns the new id in row 0, column 0; created keeps it for the norm row and
        // for opening the norm window.
        pg_result* r = dm.ADO_DB.exec(dm.Oper_ins.text().toUtf8());
        created = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
        PQclear(r);
        dm.SQL_exec.setText(QStringLiteral("insert into accounts_dep.norm(o_id, norma, prize, price) values (") + db::sqlNumber(created)
                            + QStringLiteral(", 0, 0, 0)"));
        dm.SQL_exec.execute();
        // The two rows are committed together, after both inserts.
        tx.commit();
    } else {
        // A reserved operation is refused before any check or write.
        if (refusedAsReserved(OperId, QStringLiteral("Операция"))) return;
        const QString d = db::sqlNumber(OperId);
        // The operation's own id is excluded, so saving it with unchanged values is not reported
        // as a duplicate.
        if (dm.CheckDuplicate(QStringLiteral("select count(*) as cnt from accounts_dep.OPER where vid=") + k + QStringLiteral(" and naimen=") + n
                                  + QStringLiteral(" and i_id=") + i + QStringLiteral(" and id<>") + d,
                              QStringLiteral("Операция с такими параметрами уже заведена!")))
            return;
        dm.Oper_ed.setText(QStringLiteral("update accounts_dep.oper set vid=") + k + QStringLiteral(", naimen=") + n + QStringLiteral(",  i_id=") + i
                           + QStringLiteral(" where id=") + d);
        dm.Oper_ed.execute();
    }
    // Closing and reopening Oper makes the list read the new or changed row.
    dm.Oper.close();
    dm.Oper.open();
    accept();
    // Only a new operation opens the norm window, and only after the list's cursor is on it, since
    // the norm window reopens Oper at its current record when it closes.
    if (created > 0 && dm.Oper.locate(QStringLiteral("id"), created)) forms.form22()->OpenFor(created);
}

} // namespace app
