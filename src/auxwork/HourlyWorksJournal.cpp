#include "HourlyWorksJournal.h"

#include "platform/ui/Widgets.h"
#include "core/HourlyWork.h"
#include "HourlyWorkDialog.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/ClosedMonths.h"
#include "desktop/RecordHistoryWindow.h"
#include "core/DataModule.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<HourlyWorksJournal> registration;

const QStringList worksOfDateSql = {
    QStringLiteral(
        "select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ,  f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night"),
    QStringLiteral(
        "from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o "),
    QStringLiteral("where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and o.i_id >=7777 and o.vid >=7777 and f.d_date = :d_date"),
    QStringLiteral("order by p.fio, f.id"),
};

namespace {
const QColor kRed(255, 0, 0);

} // namespace

HourlyWorksJournal::HourlyWorksJournal(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    works.setConnection(&desktop.dm().connection);
    works.setSqlLines(worksOfDateSql);
    works.paramByName(QStringLiteral("d_date")).setType(db::ParamType::Date);

    const Qt::Alignment center = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    worksGrid->setColumns({
        {QStringLiteral("fio"), QStringLiteral("ФИО")},
        {QStringLiteral("s_caption"), QStringLiteral("Номенклатура")},
        {QStringLiteral("vid"), QStringLiteral("Работа")},
        {QStringLiteral("price"), QStringLiteral("Цена"), right},
        {QStringLiteral("cnt"), QStringLiteral("Кол-во"), right},
        {QStringLiteral("summ"), QStringLiteral("Итого"), right},
        {QStringLiteral("s_holiday"), QStringLiteral("Вых."), center},
        {QStringLiteral("s_night"), QStringLiteral("Ноч."), center},
    });
    const int widths[] = {240, 180, 110, 70, 55, 80, 40, 40};
    for (int i = 0; i < 8; ++i) worksGrid->setColumnWidth(i, widths[i]);
    worksGrid->setQuery(&works);

    ui::on(datePicker, &QDateEdit::dateChanged, this, [this] { dateChosen(); });
    ui::on(dayOffBox, &QCheckBox::toggled, this, [this] { dayOffToggled(); });
    ui::on(worksGrid, &ui::DataGrid::recordDoubleClicked, this, [this] { changeWork(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { addWork(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { changeWork(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { deleteCurrentWork(); });
    ui::on(averagePricesButton, &QPushButton::clicked, this, [this] { averagePrices(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    worksGrid->installEventFilter(this);
    // "История записи" of the current work
    auto* history = new QAction(QStringLiteral("История записи"), this);
    history->setObjectName(QStringLiteral("historyAction"));
    worksGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    worksGrid->addAction(history);
    ui::on(history, &QAction::triggered, this, [this] { showWorkHistory(); });
}

void HourlyWorksJournal::showWorkHistory()
{
    if (!works.isActive() || works.recordCount() == 0) return;
    desktop.window<RecordHistoryWindow>()->openFor(QStringLiteral("accounts_dep.fatigue"),
                                                   works.fieldByName(QStringLiteral("id")).asInteger(),
                                                   QStringLiteral("%1, %2, %3")
                                                       .arg(works.fieldByName(QStringLiteral("fio")).asString().trimmed(),
                                                            works.fieldByName(QStringLiteral("vid")).asString().trimmed(),
                                                            works.fieldByName(QStringLiteral("s_caption")).asString().trimmed()));
}

bool HourlyWorksJournal::eventFilter(QObject* watched, QEvent* e)
{
    // Enter on a row of the journal changes that work, as a double click does; on an empty
    // journal it does nothing (no new work opens behind the user's back).
    if (watched == worksGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (works.isActive() && works.recordCount() > 0) ui::runHandler([this] { changeWork(); });
            return true;
        }
    }
    return ui::Window::eventFilter(watched, e);
}

void HourlyWorksJournal::openFor(const QDate& date)
{
    {
        // the date comes from the work window: "Выходной" stays as the user left it
        const QSignalBlocker quiet(datePicker);
        datePicker->setDate(date);
    }
    ui::showModal(this);
    works.close();
}

void HourlyWorksJournal::activated()
{
    // back from the entry dialog on the same date: the same row stays current
    const QDate date = datePicker->date();
    const int rn = openedOn_ == date ? works.recNo() : -1;
    works.close();
    works.paramByName(QStringLiteral("d_date")).setAsDate(date);
    works.reopenAt(rn);
    openedOn_ = date;
    journalShift = 1;
}

void HourlyWorksJournal::dateChosen()
{
    const QDate date = datePicker->date();
    dayOffBox->setChecked(desktop.dm().calendar.isDayOff(date));
    works.close();
    works.paramByName(QStringLiteral("d_date")).setAsDate(date);
    works.open();
    openedOn_ = date;
}

void HourlyWorksJournal::dayOffToggled() { ui::emphasiseWhenChecked(dayOffBox, kRed); }

bool HourlyWorksJournal::refusedAsClosed() { return refusedInClosedMonth(desktop.dm().connection, {datePicker->date()}); }

void HourlyWorksJournal::addWork()
{
    if (refusedAsClosed()) return;
    HourlyWorkDialog* entry = desktop.window<HourlyWorkDialog>();
    entry->mode = Card::New;
    entry->openKinds();
    entry->workerEdit->clear();
    entry->groupEdit->clear();
    entry->hoursEdit->setText(QStringLiteral("0"));
    entry->nightBox->setChecked(false);
    entry->nightBox->setEnabled(true);
    entry->groupId = 0;
    entry->workerId = 0;
    entry->kindList->setKeyValue(kindId(HourlyWorkKind::Auxiliary));
    entry->kindChosen();
    entry->workerPickButton->setFocus();
    ui::showModal(entry);
    entry->closeKinds();
}

void HourlyWorksJournal::changeWork()
{
    HourlyWorkDialog* entry = desktop.window<HourlyWorkDialog>();
    entry->mode = Card::Change;
    entry->openKinds();
    if (works.isActive() && works.recordCount() > 0) {
        entry->workerEdit->setText(works.fieldByName(QStringLiteral("fio")).asString());
        entry->groupEdit->setText(works.fieldByName(QStringLiteral("s_caption")).asString());
        entry->hoursEdit->setText(works.fieldByName(QStringLiteral("cnt")).asString());
        entry->groupId = works.fieldByName(QStringLiteral("id_nom")).asInteger();
        entry->workerId = works.fieldByName(QStringLiteral("id_p")).asInteger();
        entry->kindList->setKeyValue(works.fieldByName(QStringLiteral("id_o")).asInteger());
        entry->nightBox->setChecked(works.fieldByName(QStringLiteral("i_night")).asInteger() != 0);
    } else {
        // an empty journal: empty fields, which the save refuses
        entry->workerEdit->clear();
        entry->groupEdit->clear();
        entry->hoursEdit->clear();
        entry->groupId = 0;
        entry->workerId = 0;
        entry->kindList->setKeyValue(QVariant());
        entry->nightBox->setChecked(false);
    }
    entry->nightBox->setEnabled(false); // a work stays a day or a night work
    entry->kindChosen();
    entry->hoursEdit->setFocus();
    entry->hoursEdit->selectAll();
    ui::showModal(entry);
    entry->closeKinds();
}

void HourlyWorksJournal::deleteCurrentWork()
{
    if (!works.isActive() || works.recordCount() == 0) return;
    // the row asked about is the row deleted, whatever the list does while the question is open
    const qint64 id = works.fieldByName(QStringLiteral("id")).asInteger();
    const int rn = works.recNo();
    if (refusedAsClosed()) return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить позицию из списка?"))) return;
    // the work and its day cell go together; a work already deleted elsewhere just leaves the list
    deleteWork(desktop.dm().connection, id);
    works.reopenAt(rn);
}

void HourlyWorksJournal::averagePrices()
{
    if (refusedAsClosed()) return;
    ui::Hourglass wait;
    const QDate date = datePicker->date();
    computeAveragePrices(desktop.dm().connection, date.month(), date.year());
    works.reopenAt(works.recNo());
}

} // namespace app
