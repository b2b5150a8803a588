#include "T13Window.h"

#include "T13Layout.h"
#include "desktop/Desktop.h"
#include "core/ClosedMonths.h"
#include "desktop/StandbyNote.h"
#include "core/Period.h"
#include "core/DataModule.h"
#include "timesheets/TimesheetCheckWindow.h"
#include "platform/db/Format.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

namespace app {

// Its place in the start-up order (desktop/Desktop.h).
static const WindowRegistration<T13Window> registration(280);

namespace {
const QString kOrganisation = QStringLiteral("t13.organisation");
const QString kDepartment = QStringLiteral("t13.department");
} // namespace

T13Window::T13Window(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    workerRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), this, {&workerRows});
    workerRows.setSql(t13Statement());
    layOutT13(report, workerRows, lines_, shown_);

    ui::on(monthBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(previewButton, &QPushButton::clicked, this, [this] { preview(); });
    ui::on(excelButton, &QPushButton::clicked, this, [this] { exportToExcel(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void T13Window::openFor(const QDate& date)
{
    monthBox->setCurrentIndex(date.month() - 1);
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), date.year());
    db::Connection& c = desktop.dm().connection;
    organisationEdit->setText(readSetting(c, kOrganisation));
    departmentEdit->setText(readSetting(c, kDepartment));
    datePicker->setDate(QDate::currentDate());
    desktop.dm().calendar.forget();   // an edit of the calendar since, here or on another workstation
    monthChosen();
    ui::showModal(this);
    workerRows.close();
    lines_.clear();
}

void T13Window::monthChosen()
{
    normLabel->setText(normText(desktop.dm().calendar.norm(year(), month())));
    summaryLabel->clear();
}

T13Header T13Window::header() const
{
    const QDate first(year(), month(), 1);
    return {organisationEdit->text().trimmed(), departmentEdit->text().trimmed(), numberEdit->text().trimmed(), db::formatDate(datePicker->date()),
            db::formatDate(first), db::formatDate(first.addDays(first.daysInMonth() - 1))};
}

void T13Window::keepHead()
{
    db::Connection& c = desktop.dm().connection;
    const QString organisation = organisationEdit->text().trimmed(), department = departmentEdit->text().trimmed();
    if (organisation == readSetting(c, kOrganisation) && department == readSetting(c, kDepartment)) return;
    db::Transaction tx(c);
    writeSetting(c, kOrganisation, organisation);
    writeSetting(c, kDepartment, department);
    tx.commit();
}

bool T13Window::offerCheck()
{
    const QDate first(year(), month(), 1);
    // The form prints the timesheet rows as they are; rows out of step with the records are
    // better mended first, and the check says where.
    TimesheetCheckWindow* check = desktop.window<TimesheetCheckWindow>();
    {
        ui::Hourglass wait;
        check->choose(first);
    }
    const size_t differences = check->differences().size();
    if (differences > 0
        && ui::Dialogs::ask(QStringLiteral("Табель за %1 %2 г. расходится с записями: %3 клет. (их покажет «Проверка табеля»).\n"
                                           "Открыть проверку, чтобы исправить табель? «Нет» — показать табель как есть.")
                                .arg(monthBox->currentText())
                                .arg(year())
                                .arg(differences),
                            QStringLiteral("Табель Т-13"))) {
        check->openFor(first);
        return false;
    }
    return true;
}

void T13Window::readLines()
{
    ui::Hourglass wait;
    workerRows.close();
    setT13Month(workerRows, month(), year());
    workerRows.open();
    lines_ = t13Lines(workerRows, desktop.dm().calendar, month(), year());
    int hours = 0;
    for (const T13Line& l : lines_) hours += l.monthHours;
    summaryLabel->setText(QStringLiteral("Работников: %1, отработано часов за месяц: %2.").arg(lines_.size()).arg(hours));
}

void T13Window::prepareForm()
{
    ui::Hourglass wait;
    shown_ = header();
    report.title = QStringLiteral("Табель Т-13 за %1 %2 г.%3")
                       .arg(monthBox->currentText())
                       .arg(year())
                       .arg(monthClosed(desktop.dm().connection, year(), month()) ? QStringLiteral(" (месяц закрыт)") : QString());
    report.prepare();
}

void T13Window::preview()
{
    keepHead();
    if (!offerCheck()) return;
    readLines();
    prepareForm();
    report.preview(this);
}

void T13Window::exportToExcel()
{
    keepHead();
    if (!offerCheck()) return;
    readLines();
    excel.setName(QStringLiteral("Табель Т-13 %1 %2").arg(monthBox->currentText()).arg(year()));
    if (ExcelOpen(QString(), excel) == -1) return;
    ExcelSetVisible(false, excel);
    {
        ui::Hourglass wait;
        writeT13(*excel.workbook(), lines_, header());
    }
    ExcelSetVisible(true, excel);
}

} // namespace app
