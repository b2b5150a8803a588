#include "T13Window.h"

#include "T13Layout.h"
#include "AbsencesWindow.h"
#include "core/Absences.h"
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
    showHead(readT13Settings(desktop.dm().connection));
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

namespace {

// The pay code and account boxes of the kinds of hours, in T13Kind's order.
std::array<std::pair<QLineEdit*, QLineEdit*>, kT13Kinds> payEdits(const Ui::T13Window& w)
{
    return {{{w.dayCodeEdit, w.dayAccountEdit}, {w.nightCodeEdit, w.nightAccountEdit}, {w.overtimeCodeEdit, w.overtimeAccountEdit},
             {w.dayOffCodeEdit, w.dayOffAccountEdit}}};
}

} // namespace

void T13Window::showHead(const T13Header& h)
{
    organisationEdit->setText(h.organisation);
    departmentEdit->setText(h.department);
    okpoEdit->setText(h.okpo);
    const auto edits = payEdits(*this);
    for (int k = 0; k < kT13Kinds; ++k) {
        edits[size_t(k)].first->setText(h.pay[size_t(k)].code);
        edits[size_t(k)].second->setText(h.pay[size_t(k)].account);
    }
}

T13Header T13Window::typedSettings() const
{
    T13Header h;
    h.organisation = organisationEdit->text().trimmed();
    h.department = departmentEdit->text().trimmed();
    h.okpo = okpoEdit->text().trimmed();
    const auto edits = payEdits(*this);
    for (int k = 0; k < kT13Kinds; ++k) h.pay[size_t(k)] = {edits[size_t(k)].first->text().trimmed(), edits[size_t(k)].second->text().trimmed()};
    return h;
}

T13Header T13Window::header() const
{
    const QDate first(year(), month(), 1);
    T13Header h = typedSettings();
    h.number = numberEdit->text().trimmed();
    h.date = db::formatDate(datePicker->date());
    h.periodFrom = db::formatDate(first);
    h.periodTo = db::formatDate(first.addDays(first.daysInMonth() - 1));
    return h;
}

void T13Window::keepHead() { writeT13Settings(desktop.dm().connection, typedSettings()); }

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

bool T13Window::offerMissingDays()
{
    const QString missing = missingDaysText(lines_);
    if (missing.isEmpty()) return true;
    if (!ui::Dialogs::ask(missing + QStringLiteral("\nВнести неявки сейчас? «Нет» — отметить эти дни кодом НН (неявка по невыясненным причинам)."),
                          QStringLiteral("Табель Т-13")))
        return true;
    desktop.window<AbsencesWindow>()->openFor(QDate(year(), month(), 1));
    return false;
}

void T13Window::readLines()
{
    ui::Hourglass wait;
    workerRows.close();
    setT13Month(workerRows, month(), year());
    workerRows.open();
    db::Connection& c = desktop.dm().connection;
    const T13Coding coding{desktop.dm().calendar, readShiftClock(c), monthAbsences(c, month(), year()), QDate::currentDate()};
    lines_ = t13Lines(workerRows, coding, month(), year());
    int minutes = 0;
    for (const T13Line& l : lines_) minutes += l.monthMinutes;
    summaryLabel->setText(QStringLiteral("Работников: %1, отработано часов за месяц: %2.").arg(lines_.size()).arg(t13Hours(minutes).isEmpty() ? QStringLiteral("0") : t13Hours(minutes)));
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
    if (!offerMissingDays()) return;
    prepareForm();
    report.preview(this);
}

void T13Window::exportToExcel()
{
    keepHead();
    if (!offerCheck()) return;
    readLines();
    if (!offerMissingDays()) return;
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
