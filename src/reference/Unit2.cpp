/*
 * The worker card: the constructor binds three lookup queries and the person command to the shared
 * connection. OpenLists loads the department, position and role lists into their boxes,
 * ShowDepartment keeps and shows the worker's stored department, and Button1 inserts or updates
 * the person row. The mouse wheel steps whichever lookup box has focus.
 */
#include "Unit2.h"

#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QEvent>
#include <QWheelEvent>

namespace app {

TForm2::TForm2(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TDataModule6& dm = forms.dm();
    for (db::Query* q : {&department, &staffpos, &roles}) q->setConnection(&dm.ADO_DB);
    cmd_person.setConnection(&dm.ADO_DB);
    department.setSql(QStringLiteral("select * from cmn_department.department"));
    staffpos.setSql(QStringLiteral("select * from hrms_staffpos.staffpos"));
    roles.setSql(QStringLiteral("select * from adm_role.roles"));

    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm2::OpenLists()
{
    struct List { db::Query& q; ui::LookupList* box; };
    // Each query is closed before opening so the table is read again; its box gets id as the key
    // and s_caption as the text.
    for (const List& l : {List{department, LCB_department}, List{staffpos, LCB_staffpos}, List{roles, LCB_roles}}) {
        l.q.close();
        l.q.open();
        l.box->fill(l.q, QStringLiteral("id"), QStringLiteral("s_caption"));
    }
}

void TForm2::ShowDepartment(const QString& staffposHl)
{
    // The raw value is kept for Button1 to write back unchanged; only the box gets the trimmed
    // text.
    PersonDepartment = staffposHl;
    LCB_department->showText(staffposHl.trimmed());
}

void TForm2::FormActivate() { Edit1->setFocus(); }

void TForm2::wheelEvent(QWheelEvent* e)
{
    QWidget* focused = focusWidget();
    // Wheel down (negative y) steps one entry forward and wheel up one back; with any other widget
    // focused the dialog's usual handling runs.
    for (ui::LookupList* box : {LCB_department, LCB_staffpos, LCB_roles})
        if (focused == box) {
            box->step(e->angleDelta().y() < 0 ? 1 : -1);
            e->accept();
            return;
        }
    QDialog::wheelEvent(e);
}

void TForm2::Button1Click()
{
    const QString fio = Edit1->text().trimmed();
    if (fio.isEmpty()) {
        ui::Dialogs::error(QStringLiteral("ФИО нужно заполнить!"));
        return;
    }
    // A changed worker whose department is not in the list, and who was given none now, keeps his.
    QString dep = LCB_department->shownText();
    // No entry selected means the stored value is kept: a stored "Цех 3 " that is missing from the
    // list is written back exactly as it was.
    if (Tag != 1 && LCB_department->currentIndex() < 0) dep = PersonDepartment;
    // Texts go through sqlQuote and the id through sqlNumber before entering the statement; Tag 1
    // inserts, any other Tag updates row PersonId.
    if (Tag == 1)
        cmd_person.setText(QStringLiteral("INSERT INTO accounts_dep.person (fio, s_staffpos_hl)VALUES('") + db::sqlQuote(fio)
                           + QStringLiteral("', '") + db::sqlQuote(dep) + QStringLiteral("')"));
    else
        cmd_person.setText(QStringLiteral("UPDATE accounts_dep.person SET fio='") + db::sqlQuote(fio) + QStringLiteral("', s_staffpos_hl='")
                           + db::sqlQuote(dep) + QStringLiteral("' where accounts_dep.person.id=") + db::sqlNumber(PersonId));
    cmd_person.execute();
    accept();
}

} // namespace app
