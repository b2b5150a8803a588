#include "HourlyWorkDialog.h"

#include "core/HourlyWork.h"
#include "HourlyWorksJournal.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/ClosedMonths.h"
#include "desktop/Modes.h"
#include "core/DataModule.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "reference/Pickers.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<HourlyWorkDialog> registration;

const QStringList kindsSql = {
    QStringLiteral(
        "select vo.id, vo.vid, n.price, (n.price*:cnt) as summ from accounts_dep.vid_oper vo,accounts_dep.norm n, accounts_dep.oper o "),
    QStringLiteral("where n.o_id =o.id and o.vid=vo.id and (vo.id = 7777 or vo.id = 7778)"),
};

HourlyWorkDialog::HourlyWorkDialog(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    kinds.setConnection(&desktop.dm().connection);
    kinds.setSqlLines(kindsSql);
    kinds.paramByName(QStringLiteral("cnt")).setAsFloat(0);

    ui::on(workerPickButton, &QPushButton::clicked, this, [this] { pickWorker(); });
    ui::on(groupPickButton, &QPushButton::clicked, this, [this] { pickGroup(); });
    ui::on(kindList, &QComboBox::currentIndexChanged, this, [this] { kindChosen(); });
    ui::on(hoursEdit, &QLineEdit::textChanged, this, [this] { hoursChanged(); });
    ui::on(nightBox, &QCheckBox::toggled, this, [this] { hoursChanged(); });
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void HourlyWorkDialog::openKinds()
{
    kinds.close();
    kinds.open();
    kindList->fill(kinds, QStringLiteral("id"), QStringLiteral("vid"));
    kindChosen();
}

void HourlyWorkDialog::closeKinds()
{
    kinds.close();
    kindList->clearRows();
}

void HourlyWorkDialog::pickWorker()
{
    bool picked = false;
    app::pickWorker(desktop, [this, &picked](const QString& fio, qint64 id) {
        workerEdit->setText(fio);
        workerId = id;
        picked = true;
    });
    if (picked) groupPickButton->setFocus();
}

void HourlyWorkDialog::pickGroup()
{
    bool picked = false;
    app::pickGroup(desktop, [this, &picked](const QString& caption, qint64 id) {
        groupEdit->setText(caption);
        groupId = id;
        picked = true;
    });
    if (picked) {
        hoursEdit->setFocus(); // the group chosen, the hours are next
        hoursEdit->selectAll();
    }
}

void HourlyWorkDialog::kindChosen()
{
    const QVariant kind = kindList->keyValue();
    if (kinds.isActive() && kind.isValid() && kinds.locate(QStringLiteral("id"), kind))
        priceEdit->setText(db::formatGeneral(kinds.fieldByName(QStringLiteral("price")).asFloat()));
    else priceEdit->clear();
    hoursChanged();
}

QString HourlyWorkDialog::normPrice() const
{
    const QVariant kind = kindList->keyValue();
    auto& rows = const_cast<db::Query&>(kinds);
    if (!rows.isActive() || !kind.isValid() || !rows.locate(QStringLiteral("id"), kind)) return QString();
    return rows.fieldByName(QStringLiteral("price")).asString();
}

std::optional<QString> HourlyWorkDialog::hourPrice() const
{
    return hourPriceText(normPrice(), desktop.window<HourlyWorksJournal>()->dayOffBox->isChecked(), nightBox->isChecked());
}

void HourlyWorkDialog::hoursChanged()
{
    // The amount the save will write, hours times the hour's exact price, shown to the kopeck.
    const qint64 amount = hourAmountKopecks(normPrice(), desktop.window<HourlyWorksJournal>()->dayOffBox->isChecked(),
                                            nightBox->isChecked(), hoursEdit->text().trimmed().toInt());
    if (amount < 0) {
        amountEdit->clear();
        return;
    }
    amountEdit->setText(kopecksText(amount, db::systemDecimalPoint()));
}

void HourlyWorkDialog::save()
{
    const QString fill = QStringLiteral("Все поля должны быть заполнены!");
    if (groupId == 0 || workerId == 0) {
        ui::Dialogs::error(fill);
        return;
    }
    bool ok = false;
    const int hours = hoursEdit->text().trimmed().toInt(&ok);
    if (!ok || hours < 1) {
        ui::Dialogs::error(QStringLiteral("Нужно завести количество!"));
        return;
    }
    if (!hourPrice()) {
        ui::Dialogs::error(fill); // no kind of work chosen
        return;
    }

    HourlyWorksJournal* journal = desktop.window<HourlyWorksJournal>();
    db::Query& list = journal->works;
    WorkEntry w;
    w.worker = workerId;
    w.group = groupId;
    w.kind = kindList->keyValue().toLongLong();
    w.hours = hours;
    w.night = nightBox->isChecked();
    w.dayOff = journal->dayOffBox->isChecked();
    w.date = journal->datePicker->date();
    w.shift = journal->journalShift;
    const bool change = mode == Card::Change;
    const bool rowShown = list.isActive() && list.recordCount() > 0;
    if (change) w.id = rowShown ? list.fieldByName(QStringLiteral("id")).asInteger() : 0;
    // a paid month is closed: said before anything is sent (the server refuses it all the same)
    if (refusedInClosedMonth(desktop.dm().connection, {w.date})) return;

    // one call: the server prices the hour and writes the work with its day cells
    const int rn = list.recNo();
    const bool saved = (!change || w.id != 0) && saveWork(desktop.dm().connection, w).saved;
    list.reopenAt(rn);
    if (!saved) {
        // another workstation deleted it meanwhile: nothing is written, the journal shows why
        ui::Dialogs::error(QStringLiteral("Этой работы уже нет в журнале."));
        reject();
        return;
    }
    accept();
}

} // namespace app
