#include "WorkerCard.h"

#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "desktop/Modes.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QEvent>
#include <QWheelEvent>

namespace app {

// Its place in the start-up order (desktop/Desktop.h).
static const WindowRegistration<WorkerCard> registration(20);

WorkerCard::WorkerCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DataModule& dm = desktop.dm();
    for (db::Query* q : {&departments, &positions, &roles}) q->setConnection(&dm.connection);
    personCommand.setConnection(&dm.connection);
    departments.setSql(QStringLiteral("select * from cmn_department.department"));
    positions.setSql(QStringLiteral("select * from hrms_staffpos.staffpos"));
    roles.setSql(QStringLiteral("select * from adm_role.roles"));

    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void WorkerCard::openLists()
{
    struct List { db::Query& q; ui::LookupList* box; };
    for (const List& l : {List{departments, departmentList}, List{positions, positionList}, List{roles, roleList}}) {
        l.q.close();
        l.q.open();
        l.box->fill(l.q, QStringLiteral("id"), QStringLiteral("s_caption"));
    }
}

void WorkerCard::showDepartment(const QString& staffposHl)
{
    personDepartment = staffposHl;
    departmentList->showText(staffposHl.trimmed());
}

void WorkerCard::showPosition(const QString& position)
{
    personPosition = position;
    positionList->showText(position.trimmed());
}

void WorkerCard::activated() { nameEdit->setFocus(); }

void WorkerCard::wheelEvent(QWheelEvent* e)
{
    QWidget* focused = focusWidget();
    for (ui::LookupList* box : {departmentList, positionList, roleList})
        if (focused == box) {
            box->step(e->angleDelta().y() < 0 ? 1 : -1);
            e->accept();
            return;
        }
    QDialog::wheelEvent(e);
}

void WorkerCard::save()
{
    const QString fio = nameEdit->text().trimmed();
    if (fio.isEmpty()) {
        ui::Dialogs::error(QStringLiteral("ФИО нужно заполнить!"));
        return;
    }
    // A changed worker whose department or position is not in the list, and who was given none now,
    // keeps his.
    QString dep = departmentList->shownText(), position = positionList->shownText();
    if (mode != Card::New && departmentList->currentIndex() < 0) dep = personDepartment;
    if (mode != Card::New && positionList->currentIndex() < 0) position = personPosition;
    db::Connection& c = desktop.dm().connection;
    if (mode == Card::New)
        c.execute(QStringLiteral("insert into accounts_dep.person (fio, s_staffpos_hl, staff_position) values ($1, $2, $3)"), {fio, dep, position.trimmed()});
    else
        c.execute(QStringLiteral("update accounts_dep.person set fio = $1, s_staffpos_hl = $2, staff_position = $3 where id = $4"),
                  {fio, dep, position.trimmed(), personId});
    accept();
}

} // namespace app
