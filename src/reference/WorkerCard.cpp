#include "WorkerCard.h"

#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "desktop/Modes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QEvent>
#include <QWheelEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<WorkerCard> registration;

WorkerCard::WorkerCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DataModule& dm = desktop.dm();
    for (db::Query* q : {&departments, &positions, &roles}) q->setConnection(&dm.connection);
    personCommand.setConnection(&dm.connection);
    departments.setSql(QStringLiteral("select id, name from accounts_dep.department order by name"));
    positions.setSql(QStringLiteral("select * from hrms_staffpos.staffpos"));
    roles.setSql(QStringLiteral("select * from adm_role.roles"));
    // a date is set or not: its picker works while it is
    for (auto [box, picker] : {std::pair{hiredBox, hiredPicker}, std::pair{dismissedBox, dismissedPicker}}) {
        picker->setEnabled(false);
        ui::on(box, &QCheckBox::toggled, this, [picker = picker](bool on) { picker->setEnabled(on); });
    }

    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void WorkerCard::openLists()
{
    struct List {
        db::Query& q;
        ui::LookupList* box;
        const char* shown;
    };
    for (const List& l :
         {List{departments, departmentList, "name"}, List{positions, positionList, "s_caption"}, List{roles, roleList, "s_caption"}}) {
        l.q.close();
        l.q.open();
        l.box->fill(l.q, QStringLiteral("id"), QString::fromLatin1(l.shown));
    }
}

void WorkerCard::showNew()
{
    nameEdit->clear();
    personId = 0;
    personPosition.clear();
    const db::Result next = desktop.dm().connection.exec(
        QByteArrayLiteral("select coalesce(max(tab_no::bigint), 0) + 1 from accounts_dep.person where tab_no ~ '^[0-9]{1,15}$'"));
    personnelNumberEdit->setText(next.text(0, 0));
    departmentList->setKeyValue(QVariant());
    positionList->setKeyValue(QVariant());
    hiredBox->setChecked(false);
    dismissedBox->setChecked(false);
    hiredPicker->setDate(QDate::currentDate());
    dismissedPicker->setDate(QDate::currentDate());
}

void WorkerCard::showWorker(const WorkerStaff& w)
{
    personId = w.id;
    nameEdit->setText(w.name);
    personnelNumberEdit->setText(w.personnelNumber);
    departmentList->setKeyValue(w.departmentId > 0 ? QVariant(w.departmentId) : QVariant());
    showPosition(w.position);
    hiredBox->setChecked(w.hired.isValid());
    hiredPicker->setDate(w.hired.isValid() ? w.hired : QDate::currentDate());
    dismissedBox->setChecked(w.dismissed.isValid());
    dismissedPicker->setDate(w.dismissed.isValid() ? w.dismissed : QDate::currentDate());
}

void WorkerCard::showPosition(const QString& position)
{
    personPosition = position;
    positionList->showText(position.trimmed());
}

WorkerStaff WorkerCard::typed() const
{
    WorkerStaff w;
    w.id = mode == Card::New ? 0 : personId;
    w.name = nameEdit->text().trimmed();
    w.personnelNumber = personnelNumberEdit->text().trimmed();
    w.departmentId = departmentList->keyValue().isValid() ? departmentList->keyValue().toInt() : 0;
    // a changed worker whose position is not in the list, and who was given none now, keeps his
    w.position = positionList->shownText().trimmed();
    if (mode != Card::New && positionList->currentIndex() < 0) w.position = personPosition;
    if (hiredBox->isChecked()) w.hired = hiredPicker->date();
    if (dismissedBox->isChecked()) w.dismissed = dismissedPicker->date();
    return w;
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
    WorkerStaff w = typed();
    if (const std::optional<QString> refused = saveWorker(desktop.dm().connection, w)) {
        ui::Dialogs::error(*refused);
        // the field the message is about takes the focus
        if (w.name.isEmpty()) nameEdit->setFocus();
        else if (refused->startsWith(QStringLiteral("Табельный"))) personnelNumberEdit->setFocus();
        else if (refused->startsWith(QStringLiteral("Дата"))) dismissedPicker->setFocus();
        return;
    }
    personId = w.id;
    accept();
}

} // namespace app
