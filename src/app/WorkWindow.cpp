#include "WorkWindow.h"

#include "platform/ui/Widgets.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "LoginWindow.h"
#include "Program.h"
#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "access/ChangeLogWindow.h"
#include "access/MonthClosingWindow.h"
#include "access/BackupsWindow.h"
#include "access/ProgramVersionWindow.h"
#include "core/Backups.h"
#include "access/UsersWindow.h"
#include "desktop/RecordHistoryWindow.h"
#include "core/VersionGate.h"
#include "reference/ItemsList.h"
#include "reference/OperationsList.h"
#include "shifts/ShiftRecordDialog.h"
#include "core/ShiftRecord.h"
#include "desktop/Modes.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "reference/WorkersList.h"
#include "reference/OperationKindsList.h"
#include "reference/GroupsList.h"
#include "maintenance/ImportCommand.h"
#include "auxwork/HourlyWorksJournal.h"
#include "timesheets/EarningsTimesheetWindow.h"
#include "timesheets/GroupTimesheetWindow.h"
#include "timesheets/ShiftTimesheetWindow.h"
#include "reports/ReportKit.h"
#include "reports/ReportsWindow.h"
#include "timesheets/TimesheetCheckWindow.h"
#include "reference/ProductionCalendarWindow.h"
#include "reports/PaySheetWindow.h"
#include "timesheets/T13Window.h"
#include "timesheets/AbsencesWindow.h"
#include "timesheets/HandOverWindow.h"
#include "reference/DepartmentsList.h"
#include "timesheets/ShiftClockWindow.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>

namespace app {

// Made by the start-up (Program.cpp) on the open connection, behind the login window.
static const WindowRegistration<WorkWindow> registration;

namespace {
const QColor kGreen(0, 0x80, 0); // the standard green, 0x8000
const QColor kRed(255, 0, 0);

} // namespace

WorkWindow::WorkWindow(Desktop& d, QWidget* parent) : ui::Window(parent), shown(d.workState()), desktop(d)
{
    setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    const Qt::Alignment center = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    using ui::column;
    recordsGrid->setColumns({
        column("fio", "Фамилия И.О.", 230),
        column("marka", "Марка изделия", 120),
        column("vid", "Операция", 145),
        column("nmn", "Вид", 130),
        column("color", "Цвет", 50, center),
        column("time", "Часы", 45, right),
        column("kol_vo", "Кол-во", 60, right),
        column("brak", "Брак", 45, right),
        column("summa", "Итого (р.)", 80, right),
        column("prize", "Премия (%)", 70, right, false),
        column("ok", "OK", 40, center),
        column("vvod", "Заведен", 150, center),
    });
    recordsGrid->setTitlesBoldCentered(true);
    recordsGrid->setDrawCellHook([this](int r, const ui::GridColumn& c, ui::CellStyle& s) { drawRecordCell(r, c, s); });

    addMenu = new QMenu(this);
    addMenu->addAction(copyAction);
    QObject::connect(addButton, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { addMenu->popup(addButton->mapToGlobal(p)); });
    recordMenu = new QMenu(this);
    recordMenu->addAction(historyAction);
    recordsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(recordsGrid, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { recordMenu->popup(recordsGrid->viewport()->mapToGlobal(p)); });

    versionTimer = new QTimer(this);
    versionTimer->setInterval(30000);

    ui::on(datePicker, &ui::DatePicker::closeUp, this, [this] { dateChosen(); });
    ui::on(datePicker, &ui::DatePicker::keyPress, this, [this](int key) { dateKeyPressed(key); });
    ui::on(shift1Button, &QRadioButton::clicked, this, [this] { shiftChosen(1); });
    ui::on(shift2Button, &QRadioButton::clicked, this, [this] { shiftChosen(2); });
    ui::on(shift3Button, &QRadioButton::clicked, this, [this] { shiftChosen(3); });
    ui::on(overtimeButton, &QRadioButton::clicked, this, [this] { shiftChosen(4); });
    ui::on(dayOffBox, &QCheckBox::toggled, this, [this] { dayOffToggled(); });
    ui::on(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { addRecord(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { changeRecord(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { deleteCurrentRecord(); });
    ui::on(copyAction, &QAction::triggered, this, [this] { copyRecord(); });
    ui::on(recordsGrid, &ui::DataGrid::recordDoubleClicked, this, [this] { toggleAcceptance(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { leave(); });
    ui::on(exitAction, &QAction::triggered, this, [this] { leave(); });
    ui::on(versionTimer, &QTimer::timeout, this, [this] { versionTick(); });
    ui::on(workersAction, &QAction::triggered, this, [this] { openWorkers(); });
    ui::on(itemsAction, &QAction::triggered, this, [this] { openItems(); });
    ui::on(pricesAction, &QAction::triggered, this, [this] { openPrices(); });
    ui::on(operationKindsAction, &QAction::triggered, this, [this] { openOperationKinds(); });
    ui::on(groupsAction, &QAction::triggered, this, [this] { openGroups(); });
    ui::on(reportsAction, &QAction::triggered, this, [this] { openReports(); });
    ui::on(importAction, &QAction::triggered, this, [this] { importLegacy(); });
    ui::on(shiftTimesheetAction, &QAction::triggered, this, [this] { openShiftTimesheet(); });
    ui::on(timesheetCheckAction, &QAction::triggered, this, [this] { openTimesheetCheck(); });
    ui::on(calendarAction, &QAction::triggered, this, [this] { openCalendar(); });
    ui::on(departmentsAction, &QAction::triggered, this, [this] { openDepartments(); });
    ui::on(handOverAction, &QAction::triggered, this, [this] { openHandOver(); });
    ui::on(t13Action, &QAction::triggered, this, [this] { openT13(); });
    ui::on(absencesAction, &QAction::triggered, this, [this] { openAbsences(); });
    ui::on(shiftClockAction, &QAction::triggered, this, [this] { openShiftClock(); });
    ui::on(paySheetAction, &QAction::triggered, this, [this] { openPaySheet(); });
    ui::on(usersAction, &QAction::triggered, this, [this] { openUsers(); });
    ui::on(changeLogAction, &QAction::triggered, this, [this] { openChangeLog(); });
    ui::on(monthClosingAction, &QAction::triggered, this, [this] { openMonthClosing(); });
    ui::on(backupsAction, &QAction::triggered, this, [this] { openBackups(); });
    ui::on(versionAction, &QAction::triggered, this, [this] { openProgramVersion(); });
    ui::on(historyAction, &QAction::triggered, this, [this] { showRecordHistory(); });
    ui::on(hourlyWorksButton, &QPushButton::clicked, this, [this] { openHourlyWorks(); });
    ui::on(pieceworkTimesheetAction, &QAction::triggered, this, [this] { openPieceworkTimesheet(); });
    ui::on(auxiliaryByWorkerAction, &QAction::triggered, this, [this] { openAuxiliaryByWorker(); });
    ui::on(averagePieceworkByWorkerAction, &QAction::triggered, this, [this] { openAveragePieceworkByWorker(); });
    ui::on(generalTimesheetAction, &QAction::triggered, this, [this] { openGeneralTimesheet(); });
    ui::on(averagePieceworkByGroupAction, &QAction::triggered, this, [this] { openAveragePieceworkByGroup(); });
    ui::on(auxiliaryByGroupAction, &QAction::triggered, this, [this] { openAuxiliaryByGroup(); });

    dm = &desktop.dm();
    recordsGrid->setQuery(&dm->shift1Records);
    shiftChosen(1);
    versionTimer->start();
}

void WorkWindow::openShiftRecords(const QDate& date)
{
    shown.date = date;
    for (int shift = 1; shift <= 4; ++shift) {
        db::Query& q = dm->shiftRecords(shift);
        q.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(date, QTime(0, 0)));
        q.open();
    }
}

void WorkWindow::activated()
{
    const QDate today = QDate::currentDate();
    datePicker->setDate(today);
    dm->calendar.forget(); // an edit of the calendar, here or on another workstation
    if (dm->calendar.isDayOff(today)) dayOffBox->setChecked(true);
    for (int shift = 1; shift <= 4; ++shift) {
        dm->shiftRecords(shift).close();
        dm->shiftRecords(shift).setFiltered(false);
    }
    openShiftRecords(datePicker->date());
}

void WorkWindow::dateChosen()
{
    ui::Hourglass wait;
    for (int shift = 1; shift <= 4; ++shift) dm->shiftRecords(shift).close();
    openShiftRecords(datePicker->date());
    dayOffBox->setChecked(dm->calendar.isDayOff(datePicker->date()));
    recordsGrid->setFocus();
}

void WorkWindow::dateKeyPressed(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) dateChosen();
}

void WorkWindow::shiftChosen(int shift)
{
    QRadioButton* buttons[] = {shift1Button, shift2Button, shift3Button, overtimeButton};
    if (!buttons[shift - 1]->isChecked()) return;
    recordsGrid->setQuery(&dm->shiftRecords(shift));
    for (int n = 1; n <= 4; ++n) {
        // the shown shift's button: green (0x8000) and bold; the others button face, regular
        buttons[n - 1]->setStyleSheet(
            n == shift ? QStringLiteral("QRadioButton { background-color: #008000; font-weight: bold; padding: 2px 4px; }")
                       : QStringLiteral("QRadioButton { font-weight: normal; padding: 2px 4px; }"));
    }
    shown.shift = shift;
}

void WorkWindow::dayOffToggled()
{
    ui::emphasiseWhenChecked(dayOffBox, kRed);
    shown.dayOff = dayOffBox->isChecked();
}

void WorkWindow::refresh()
{
    ui::Hourglass wait;
    for (int shift = 1; shift <= 4; ++shift) dm->shiftRecords(shift).close();
    for (int shift = 1; shift <= 4; ++shift) dm->shiftRecords(shift).open();
}

void WorkWindow::addRecord()
{
    currentRecords = &dm->shiftRecords(shown.shift);
    ShiftRecordDialog* dialog = desktop.window<ShiftRecordDialog>();
    dialog->prepareNew(datePicker->date());
    ui::showModal(dialog);
}

void WorkWindow::changeRecord()
{
    currentRecords = &dm->shiftRecords(shown.shift);
    const int rn = currentRecords->recNo();
    if (!currentRecords->isActive() || currentRecords->isEmpty()) return;
    ShiftRecordDialog* dialog = desktop.window<ShiftRecordDialog>();
    dialog->setWindowTitle(QStringLiteral("Изменение данных о позиции (11)"));
    if (dialog->mode != Card::Copy) dialog->mode = Card::Change;
    if (!dialog->fillFromRecord(*currentRecords)) return;
    ui::showModal(dialog);
    if (currentRecords->isActive() && !currentRecords->isEmpty() && rn > 0) currentRecords->setRecNo(rn);
}

void WorkWindow::copyRecord()
{
    ShiftRecordDialog* dialog = desktop.window<ShiftRecordDialog>();
    dialog->mode = Card::Copy;
    struct Reset {
        ShiftRecordDialog* d;
        ~Reset() { d->mode = Card::New; }
    } reset{dialog};
    changeRecord();
}

void WorkWindow::deleteCurrentRecord()
{
    db::Query& list = dm->shiftRecords(shown.shift);
    if (!list.isActive() || list.isEmpty() || list.fieldByName(QStringLiteral("id")).isNull()) return;
    if (refusedInClosedMonth(dm->connection, {list.fieldByName(QStringLiteral("data")).asDateTime().date()})) return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить позицию из списка?"))) {
        list.reopen();
        return;
    }
    // the record and its timesheet day go together, in one call; the last record of the day
    // empties the cell
    deleteRecord(dm->connection, list.fieldByName(QStringLiteral("id")).asInteger());
    list.reopen();
}

void WorkWindow::toggleAcceptance()
{
    if (!rightsOf(desktop.session().role).acceptRecords) return; // the foremen may not accept records
    currentRecords = &dm->shiftRecords(shown.shift);
    if (!currentRecords->isActive() || currentRecords->isEmpty()) return;
    if (refusedInClosedMonth(dm->connection, {currentRecords->fieldByName(QStringLiteral("data")).asDateTime().date()})) return;
    const QString ok = currentRecords->fieldByName(QStringLiteral("ok")).asString().trimmed();
    // an accepted record ("ok", or "да" of old) is withdrawn, any other accepted
    setAccepted(dm->connection, currentRecords->fieldByName(QStringLiteral("id")).asInteger(), !(ok == u"да" || ok == u"ok"));
    currentRecords->reopenAt(currentRecords->recNo());
}

void WorkWindow::drawRecordCell(int record, const ui::GridColumn& column, ui::CellStyle& style)
{
    if (column.field != u"ok") return;
    db::Query* q = recordsGrid->query();
    const QString ok = q->text(record, q->fieldIndex(QStringLiteral("ok"))).trimmed();
    style.bold = true;
    style.text = (ok == u"ok" || ok == u"да") ? kGreen : kRed;
}

void WorkWindow::versionTick()
{
    // A check nobody asked for: while the server cannot be reached it says nothing and tries again
    // at the next tick. The user's next action says it once, instead of a message box piling up
    // every 30 seconds in front of an empty chair.
    try {
        runVersionGate();
        dm->calendar.forget(); // an edit of the calendar on another workstation is read at the next question
        showBackupStatus();
    } catch (const db::DbError&) {}
}

void WorkWindow::runVersionGate()
{
    if (gateRunning_) return; // the 30-second timer may fire while the gate's message is open
    gateRunning_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{gateRunning_};
    const BuildStamp stamp = currentBuildStamp();
    buildDate = stamp.date;
    buildTime = stamp.time;
    // the gate before login only reads; an administrator's login raises the stamp, another notes
    // its build (once a login)
    const Session& session = desktop.session();
    StampRight right = StampRight::Read;
    if (!session.atGate && session.role == Role::Administrator) right = StampRight::Raise;
    else if (!session.atGate && session.role != Role::None && !buildNoted_) right = StampRight::Note;
    if (session.enforcement == Enforcement::Program) right = StampRight::Raise;
    const GateOutcome outcome = checkBuildVersion(dm->connection, stamp, dm->decimalDelimiter, right);
    if (right == StampRight::Note) buildNoted_ = true;
    if (outcome == GateOutcome::BuildOlder) {
        desktop.window<LoginWindow>()->exitTimer->start();
        ui::Dialogs::show(QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."), QStringLiteral("Ошибка"),
                          ui::Icon::Stop);
        exitProgram(desktop, ExitCode::BuildOlder);
    }
}

void WorkWindow::leave() { reject(); }

void WorkWindow::openWorkers() { desktop.window<WorkersList>()->openMaintenance(); }

void WorkWindow::openItems() { desktop.window<ItemsList>()->openMaintenance(); }

void WorkWindow::openPrices() { desktop.window<OperationsList>()->openMaintenance(); }

void WorkWindow::openOperationKinds() { desktop.window<OperationKindsList>()->openMaintenance(); }

void WorkWindow::openGroups() { desktop.window<GroupsList>()->openMaintenance(); }

void WorkWindow::openShiftTimesheet() { desktop.window<ShiftTimesheetWindow>()->openFor(datePicker->date()); }
void WorkWindow::openReports()
{
    const ReportPeriod last = defaultReportPeriod(QDate::currentDate());
    desktop.window<ReportsWindow>()->open(last.from, last.to);
}

void WorkWindow::openTimesheetCheck() { desktop.window<TimesheetCheckWindow>()->openFor(datePicker->date()); }

void WorkWindow::openCalendar() { desktop.window<ProductionCalendarWindow>()->openFor(datePicker->date()); }

void WorkWindow::openT13() { desktop.window<T13Window>()->openFor(datePicker->date()); }

void WorkWindow::openAbsences() { desktop.window<AbsencesWindow>()->openFor(datePicker->date()); }

void WorkWindow::openDepartments() { desktop.window<DepartmentsList>()->openMaintenance(); }

void WorkWindow::openHandOver() { desktop.window<HandOverWindow>()->openFor(QDate::currentDate()); }

void WorkWindow::openShiftClock() { desktop.window<ShiftClockWindow>()->openClock(); }

void WorkWindow::openPaySheet() { desktop.window<PaySheetWindow>()->openFor(QDate::currentDate()); }

void WorkWindow::importLegacy()
{
    if (desktop.session().role != Role::Administrator) return; // the menu item is the administrator's alone
    maintenance::runImport(dm->connection, progressLabel, {versionTimer});
}

void WorkWindow::loginRefused()
{
    timesheetMenu->menuAction()->setEnabled(false);
    serviceMenu->menuAction()->setEnabled(false);
}

void WorkWindow::loginAs(Role role)
{
    buildNoted_ = false;
    const Rights may = rightsOf(role);
    const bool admin = may.administration;
    timesheetMenu->menuAction()->setEnabled(may.timesheets);
    serviceMenu->menuAction()->setEnabled(may.serviceMenu);
    for (QAction* a :
         {timesheetCheckAction, shiftClockAction, usersAction, monthClosingAction, backupsAction, versionAction, departmentsAction})
        a->setEnabled(admin);
    changeLogAction->setEnabled(may.serviceMenu);
    // What the role may not use is disabled, never hidden, for the whole process.
    auto disable = [](std::initializer_list<QObject*> controls) {
        for (QObject* o : controls) {
            if (auto* menu = qobject_cast<QMenu*>(o)) menu->menuAction()->setEnabled(false);
            else if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(false);
            else if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(false);
        }
    };
    if (!may.addRecords) disable({addButton});
    if (!may.changeRecords) disable({changeButton, deleteButton});
    if (!may.browseDays)
        disable({shift1Button, shift2Button, shift3Button, overtimeButton, dayOffBox, refreshButton, recordsGrid, datePicker});
    if (!may.referenceData) disable({referenceMenu});
    if (!may.timesheets) disable({timesheetMenu});
    if (!may.paySheet) disable({paySheetAction});
    // the legacy import rewrites the whole pay history: the administrator's, whatever the environment says
    importAction->setVisible(admin && maintenance::importMenuShown());
    usersAction->setVisible(desktop.session().enforcement == Enforcement::Server);
    const Session& s = desktop.session();
    statusLabel->setText(s.enforcement == Enforcement::Server
                             ? QStringLiteral("Пользователь: %1 (%2)").arg(s.login, roleCaption(role))
                             : QStringLiteral("Роли не проверяются сервером базы данных: вход %1, роль «%2» выбрана словом входа.")
                                   .arg(s.login, roleCaption(role)));
    backupLabel->setVisible(admin);
    showBackupStatus();
}

// The last good backup and the log archive, as the server knows them: red when the backup is older
// than a day or the archive fails, so the administrator hears of it before the day it is needed.
void WorkWindow::showBackupStatus()
{
    if (!backupLabel->isVisibleTo(this)) return;
    BackupNote note;
    try {
        note = backupNote(readBackupStatus(dm->connection));
    } catch (const db::DbError&) {
        note = {QStringLiteral("Резервная копия: не удалось узнать у сервера"), true};
    }
    backupLabel->setText(note.text);
    backupLabel->setStyleSheet(note.alarm ? QStringLiteral("color: #c00000; font-weight: bold") : QString());
}

void WorkWindow::showRecordHistory()
{
    db::Query& list = dm->shiftRecords(shown.shift);
    if (!list.isActive() || list.isEmpty()) return;
    desktop.window<RecordHistoryWindow>()->openFor(QStringLiteral("accounts_dep.smena"), list.fieldByName(QStringLiteral("id")).asInteger(),
                                                   QStringLiteral("%1, %2, %3")
                                                       .arg(list.fieldByName(QStringLiteral("fio")).asString().trimmed(),
                                                            list.fieldByName(QStringLiteral("marka")).asString().trimmed(),
                                                            list.fieldByName(QStringLiteral("vid")).asString().trimmed()));
}

void WorkWindow::openUsers() { desktop.window<UsersWindow>()->open(); }

void WorkWindow::openChangeLog() { desktop.window<ChangeLogWindow>()->openFor(datePicker->date()); }

void WorkWindow::openMonthClosing() { desktop.window<MonthClosingWindow>()->openFor(datePicker->date()); }
void WorkWindow::openBackups() { desktop.window<BackupsWindow>()->open(); }

void WorkWindow::openProgramVersion() { desktop.window<ProgramVersionWindow>()->open(); }
void WorkWindow::openHourlyWorks() { desktop.window<HourlyWorksJournal>()->openFor(datePicker->date()); }
void WorkWindow::openPieceworkTimesheet() { desktop.window<EarningsTimesheetWindow>()->open(EarningsKind::PieceWork); }
void WorkWindow::openAuxiliaryByWorker() { desktop.window<EarningsTimesheetWindow>()->open(EarningsKind::Auxiliary); }
void WorkWindow::openAveragePieceworkByWorker() { desktop.window<EarningsTimesheetWindow>()->open(EarningsKind::AveragePiecework); }
void WorkWindow::openGeneralTimesheet() { desktop.window<EarningsTimesheetWindow>()->open(EarningsKind::General); }
void WorkWindow::openAveragePieceworkByGroup() { desktop.window<GroupTimesheetWindow>()->open(HourlyWorkKind::AveragePiecework); }
void WorkWindow::openAuxiliaryByGroup() { desktop.window<GroupTimesheetWindow>()->open(HourlyWorkKind::Auxiliary); }

} // namespace app
