/*
 * Lists the cells of a month's timesheet that checkTimesheet reports as differing from their
 * sources, and rewrites them through repairTimesheet. The month box, the year box and the check
 * button each rerun check over the desktop's connection. found_ holds the last list and is what
 * repair acts on. choose sets the month and runs the check at once; openFor does the same and then
 * shows the window modally.
 */
#include "timesheets/TimesheetCheckWindow.h"

#include "core/HourlyKinds.h"

#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"
#include "core/Period.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<TimesheetCheckWindow> registration;

namespace {

// Text for the "Смена / вид" column. A non-work difference shows its shift. A work difference
// shows the kind, with the two named hourly kinds spelled out and any other given as its number,
// followed by night or day.
QString kindText(const CellDifference& d)
{
    if (!d.work) return QStringLiteral("Смена %1").arg(d.shift);
    QString kind = d.kind == kindId(HourlyWorkKind::Auxiliary)          ? QStringLiteral("хоз. работы")
                   : d.kind == kindId(HourlyWorkKind::AveragePiecework) ? QStringLiteral("ср. сдельная")
                                                                        : QString::number(d.kind);
    return kind + (d.night ? QStringLiteral(", ночь") : QStringLiteral(", день"));
}

// An absent value shows as a dash, so a missing side reads differently from a zero.
QString hoursText(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("—"); }

// The wait cursor for the length of a scope, however it ends.
struct Waiting {
    Waiting() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Waiting() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Sets up seven columns, one for each cell that list writes per row. Repair stays disabled until a
// check finds something.
TimesheetCheckWindow::TimesheetCheckWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    differencesTable->setColumnCount(7);
    differencesTable->setHorizontalHeaderLabels({QStringLiteral("Работник"), QStringLiteral("Смена / вид"), QStringLiteral("Группа"),
                                                 QStringLiteral("День"), QStringLiteral("В табеле"), QStringLiteral("По записям"),
                                                 QStringLiteral("Записей")});
    differencesTable->verticalHeader()->hide();
    differencesTable->verticalHeader()->setDefaultSectionSize(22);
    differencesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    differencesTable->setColumnWidth(1, 150);
    differencesTable->setColumnWidth(2, 180);
    for (int col = 3; col < 7; ++col) differencesTable->setColumnWidth(col, 80);
    repairButton->setEnabled(false);

    ui::on(monthBox, &QComboBox::activated, this, [this] { check(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { check(); });
    ui::on(checkButton, &QPushButton::clicked, this, [this] { check(); });
    ui::on(repairButton, &QPushButton::clicked, this, [this] { repair(); });
    ui::on(closeButton, &QPushButton::clicked, this, [this] { reject(); });
}

void TimesheetCheckWindow::choose(const QDate& date)
{
    monthBox->setCurrentIndex(date.month() - 1);
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), date.year());
    // The check runs before the window is shown, so openFor opens on an already filled list.
    ui::runHandler([this] { check(); });
}

void TimesheetCheckWindow::openFor(const QDate& date)
{
    choose(date);
    ui::showModal(this);
}

void TimesheetCheckWindow::check()
{
    // The wait cursor is set only after the table has been emptied.
    list({}); // a failing check must not leave the last month's list to be repaired
    summaryLabel->setText(QStringLiteral("Проверка…"));
    // Paints the emptied table and the "Проверка…" text before the long check starts; user input
    // is excluded meanwhile, so no click is handled mid-check.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Waiting waiting;
    list(checkTimesheet(desktop.dm().connection, month(), year()));
}

void TimesheetCheckWindow::repair()
{
    if (found_.empty()) return;
    // The closed-month test is given the month's first day; a refused month is left untouched.
    if (refusedInClosedMonth(desktop.dm().connection, {QDate(year(), month(), 1)})) return;

    if (!ui::Dialogs::ask(QStringLiteral("Переписать по записям ячеек табеля: %1?").arg(found_.size()), QStringLiteral("Исправление")))
        return;
    int written = 0;
    {
        Waiting waiting;
        written = repairTimesheet(desktop.dm().connection, month(), year());
        // The list is rebuilt after the rewrite, so the table shows only what remains and the
        // button disables when nothing is left. The inner scope ends before the message, so the
        // wait cursor is already gone when it appears.
        list(checkTimesheet(desktop.dm().connection, month(), year()));
    }
    ui::Dialogs::show(QStringLiteral("Исправлено ячеек табеля: %1.").arg(written), QStringLiteral("Проверка табеля"),
                      ui::Icon::Information);
}

void TimesheetCheckWindow::list(std::vector<CellDifference> found)
{
    found_ = std::move(found);
    // The table takes ownership of each new item; columns 3 to 6 hold numbers and are centred.
    differencesTable->setRowCount(int(found_.size()));
    for (int r = 0; r < int(found_.size()); ++r) {
        const CellDifference& d = found_[r];
        // A worker without a name shows as its number, e.g. worker 42 as "№ 42".
        const QString worker = d.name.isEmpty() ? QStringLiteral("№ %1").arg(d.worker) : d.name;
        // The group column is filled only for work differences, by name or else by number.
        const QString group = d.work ? (d.groupName.isEmpty() ? QString::number(d.group) : d.groupName) : QString();
        const QString cells[] = {worker,
                                 kindText(d),
                                 group,
                                 QString::number(d.day),
                                 d.rowMissing ? QStringLiteral("нет строки") : hoursText(d.cell),
                                 hoursText(d.hours),
                                 QString::number(d.records)};
        for (int col = 0; col < 7; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (col >= 3) item->setTextAlignment(Qt::AlignCenter);
            differencesTable->setItem(r, col, item);
        }
    }
    summaryLabel->setText(found_.empty() ? QStringLiteral("Расхождений нет: табель месяца сходится с записями.")
                                         : QStringLiteral("Расхождений: %1.").arg(found_.size()));
    repairButton->setEnabled(!found_.empty());
}

} // namespace app
