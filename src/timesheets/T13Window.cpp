/*
 * A window for choosing the month, year and department of the Т-13 form, editing its header
 * fields, and then previewing, exporting or issuing the forms. Each of those actions first runs
 * readChecked, and it stops as soon as the clerk chooses to go and fix something. The report is
 * laid out once, over workerRows, lines_ and shown_, and is read at prepare time, so each action
 * refills those members before preparing. Issuing writes every new or changed form in one
 * transaction, then shows the forms again.
 */
#include "T13Window.h"

#include "AbsencesWindow.h"
#include "T13Layout.h"
#include "T13WarningsDialog.h"
#include "core/Absences.h"
#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "core/IssuedTimesheets.h"
#include "core/Period.h"
#include "core/Staff.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"
#include "timesheets/TimesheetCheckWindow.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<T13Window> registration;


T13Window::T13Window(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    workerRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), this, {&workerRows});
    workerRows.setSql(t13Statement());
    // The report keeps references to these three members and reads them on each prepare, not now.
    layOutT13(report, workerRows, lines_, shown_);

    ui::on(monthBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(departmentBox, &QComboBox::activated, this, [this] { summaryLabel->clear(); });
    ui::on(previewButton, &QPushButton::clicked, this, [this] { preview(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(issueButton, &QPushButton::clicked, this, [this] { issue(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void T13Window::fillDepartments()
{
    // Remembers the current choice before refilling. On the first fill the box is empty, so the
    // choice falls back to all departments.
    const int chosen = departmentBox->count() ? departmentBox->currentData().toInt() : kAllDepartments;
    departmentBox->clear();
    departmentBox->addItem(QStringLiteral("Все подразделения (по форме на каждое)"), kAllDepartments);
    for (const Department& dep : departments(desktop.dm().connection)) departmentBox->addItem(dep.name, dep.id);
    departmentBox->addItem(QStringLiteral("Без подразделения"), 0);
    const int at = departmentBox->findData(chosen);
    // If the remembered department is gone, findData returns -1 and the choice goes back to the
    // first item, all departments.
    departmentBox->setCurrentIndex(at < 0 ? 0 : at);
}

// With no current item, for example while the box is being refilled, all departments is reported.
int T13Window::department() const { return departmentBox->currentIndex() < 0 ? kAllDepartments : departmentBox->currentData().toInt(); }

void T13Window::openFor(const QDate& date)
{
    monthBox->setCurrentIndex(date.month() - 1);
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), date.year());
    showHead(readT13Settings(desktop.dm().connection));
    fillDepartments();
    datePicker->setDate(QDate::currentDate());
    numberEdit->setText(nextTimesheetNumber(desktop.dm().connection, datePicker->date().year()));
    desktop.dm().calendar.forget(); // an edit of the calendar since, here or on another workstation
    monthChosen();
    ui::showModal(this);
    // Once the modal run ends, the query is closed and the lines are dropped, so the next opening
    // reads everything afresh.
    workerRows.close();
    lines_.clear();
}

void T13Window::monthChosen()
{
    // The norm follows the new month, and the summary is cleared because it counted the previous
    // month's lines.
    normLabel->setText(normText(desktop.dm().calendar.norm(year(), month())));
    summaryLabel->clear();
    showIssued();
}

void T13Window::showIssued()
{
    QStringList said;
    for (const IssuedTimesheet& t : issuedOfMonth(desktop.dm().connection, year(), month()))
        said << QStringLiteral("%1: %2%3 (%4, %5)")
                    .arg(t.department.isEmpty() ? QStringLiteral("без подразделения") : t.department, t.caption(),
                         t.correction ? QStringLiteral(", корректирующий № %1").arg(t.correction) : QString(), t.issuedBy,
                         t.issuedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    // An empty list means no form of this month has been issued yet.
    issuedLabel->setText(said.isEmpty() ? QStringLiteral("Табель за этот месяц ещё не выдавался.")
                                        : QStringLiteral("Выдано: ") + said.join(QStringLiteral("; ")) + u'.');
}

namespace {

// The pay code and account boxes of the kinds of hours, in T13Kind's order.
std::array<std::pair<QLineEdit*, QLineEdit*>, kT13Kinds> payEdits(const Ui::T13Window& w)
{
    // showHead and typedSettings index the header's pay entries by k, so this order must match
    // T13Kind.
    return {{{w.dayCodeEdit, w.dayAccountEdit},
             {w.nightCodeEdit, w.nightAccountEdit},
             {w.overtimeCodeEdit, w.overtimeAccountEdit},
             {w.dayOffCodeEdit, w.dayOffAccountEdit}}};
}

} // namespace

void T13Window::showHead(const T13Header& h)
{
    organisationEdit->setText(h.organisation);
    okpoEdit->setText(h.okpo);
    const auto edits = payEdits(*this);
    for (int k = 0; k < kT13Kinds; ++k) {
        edits[size_t(k)].first->setText(h.pay[size_t(k)].code);
        edits[size_t(k)].second->setText(h.pay[size_t(k)].account);
    }
}

// Holds only what the clerk types. header adds the dates, the closed-month note and the forms on
// top of it.
T13Header T13Window::typedSettings() const
{
    T13Header h;
    h.organisation = organisationEdit->text().trimmed();
    h.okpo = okpoEdit->text().trimmed();
    const auto edits = payEdits(*this);
    for (int k = 0; k < kT13Kinds; ++k)
        h.pay[size_t(k)] = {edits[size_t(k)].first->text().trimmed(), edits[size_t(k)].second->text().trimmed()};
    return h;
}

T13Header T13Window::header()
{
    const QDate first(year(), month(), 1);
    T13Header h = typedSettings();
    h.date = db::formatDate(datePicker->date());
    h.periodFrom = db::formatDate(first);
    // The last day is the first plus daysInMonth − 1; for February 2024 that is 1 Feb + 28 days =
    // 29 Feb.
    h.periodTo = db::formatDate(first.addDays(first.daysInMonth() - 1));
    db::Connection& c = desktop.dm().connection;
    // If more than one entry matches the month, the last one's date is the one shown.
    for (const ClosedMonth& m : closedMonths(c))
        if (m.year == year() && m.month == month())
            h.closedNote = QStringLiteral("Месяц закрыт %1").arg(m.closedAt.toString(QStringLiteral("dd.MM.yyyy")));
    // The forms are built from lines_, so readLines must have run before header is called.
    std::vector<T13Form> forms = t13Forms(lines_);
    markIssued(c, year(), month(), lines_, forms, numberEdit->text(), datePicker->date());
    h.setForms(std::move(forms));
    return h;
}

// Saved on every action, so the next openFor shows these values through readT13Settings.
void T13Window::keepHead() { writeT13Settings(desktop.dm().connection, typedSettings()); }

bool T13Window::offerCheck()
{
    const QDate first(year(), month(), 1);
    // The form prints the timesheet rows as they are; rows out of step with the records are
    // better mended first, and the check says where.
    TimesheetCheckWindow* check = desktop.window<TimesheetCheckWindow>();
    {
        // The hourglass lasts only while the check computes; it is gone before the question below
        // is asked.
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
        // Opening the check ends this action with false. Answering no, or having no differences,
        // lets it go on with the rows as they are.
        check->openFor(first);
        return false;
    }
    return true;
}

bool T13Window::offerMissingDays()
{
    const QString missing = missingDaysText(lines_);
    // Empty text means no day is missing, so the action goes on.
    if (missing.isEmpty()) return true;
    // Answering no returns true and the action goes on; the question says those days then carry
    // НН.
    if (!ui::Dialogs::ask(
            missing + QStringLiteral("\nВнести неявки сейчас? «Нет» — отметить эти дни кодом НН (неявка по невыясненным причинам)."),
            QStringLiteral("Табель Т-13")))
        return true;
    // Answering yes opens the absences window at the month's first day and stops this action.
    desktop.window<AbsencesWindow>()->openFor(QDate(year(), month(), 1));
    return false;
}

void T13Window::readLines()
{
    ui::Hourglass wait;
    // The query is closed before it is given the new month, year and department, then reopened
    // with them.
    workerRows.close();
    setT13Month(workerRows, month(), year(), department());
    workerRows.open();
    db::Connection& c = desktop.dm().connection;
    // Today's date is part of the coding, so the same month may be coded differently on another
    // day.
    const T13Coding coding{desktop.dm().calendar, readShiftClock(c), monthAbsences(c, month(), year()), QDate::currentDate()};
    lines_ = t13Lines(workerRows, coding, month(), year());
    int minutes = 0;
    // Minutes are summed over all workers. When t13Hours gives empty text for the total, the label
    // shows 0 instead.
    for (const T13Line& l : lines_) minutes += l.monthMinutes;
    summaryLabel->setText(QStringLiteral("Работников: %1, отработано часов за месяц: %2.")
                              .arg(lines_.size())
                              .arg(t13Hours(minutes).isEmpty() ? QStringLiteral("0") : t13Hours(minutes)));
}

bool T13Window::readChecked()
{
    // The order matters: the header is saved first; the check may send the clerk away before
    // anything is read; offerMissingDays and the warnings both work on the lines that readLines
    // has just filled.
    keepHead();
    if (!offerCheck()) return false;
    readLines();
    if (!offerMissingDays()) return false;
    const QString monthText = QStringLiteral("%1 %2 г.").arg(monthBox->currentText().toLower()).arg(year());
    // The warnings dialog gives the final answer: true when there are none or when the clerk keeps
    // them.
    return desktop.window<T13WarningsDialog>()->keepAsTheyAre(t13Warnings(lines_, month(), year()), monthText);
}

void T13Window::prepareForm()
{
    ui::Hourglass wait;
    // shown_ is refilled here because report.prepare reads it.
    shown_ = header();
    QStringList numbers;
    for (const T13Form& f : shown_.forms) numbers << f.number;
    report.title = QStringLiteral("Табель Т-13 за %1 %2 г.%3")
                       .arg(monthBox->currentText())
                       .arg(year())
                       .arg(shown_.closedNote.isEmpty() ? QString() : QStringLiteral(" (месяц закрыт)"));
    report.prepare();
}

void T13Window::preview()
{
    if (!readChecked()) return;
    prepareForm();
    report.preview(this);
}

void T13Window::exportWorkbook()
{
    if (!readChecked()) return;
    // The workbook is written straight from lines_ and this header; no report is prepared.
    shown_ = header();
    workbook.setName(QStringLiteral("Табель Т-13 %1 %2").arg(monthBox->currentText()).arg(year()));
    // If the workbook cannot be opened, the action ends without a message from this code.
    if (!workbook.open()) return;
    {
        ui::Hourglass wait;
        writeT13(*workbook.workbook(), lines_, shown_);
    }
    workbook.show();
}

void T13Window::issue()
{
    if (!readChecked()) return;
    // This check comes after readChecked, so the clerk has already passed the check, the missing
    // days and the warnings.
    if (lines_.empty()) {
        ui::Dialogs::error(QStringLiteral("За %1 %2 г. в табеле нет ни одного работника: выдавать нечего.")
                               .arg(monthBox->currentText().toLower())
                               .arg(year()));
        return;
    }
    shown_ = header();
    // what would be issued: the forms new or changed since their last
    QStringList toIssue, unchanged;
    for (const T13Form& f : shown_.forms) {
        const QString dep = f.department.isEmpty() ? QStringLiteral("без подразделения") : f.department;
        // A form already issued and unchanged is listed for the message and is not written again.
        if (f.issued) {
            unchanged << QStringLiteral("%1 — № %2 от %3").arg(dep, f.number, f.date);
            continue;
        }
        // A form due to be issued with no number stops the whole action before anything is
        // written.
        if (f.number.isEmpty()) {
            ui::Dialogs::error(QStringLiteral("Укажите номер документа (%1).").arg(dep));
            numberEdit->setFocus();
            return;
        }
        toIssue << QStringLiteral("%1 — № %2 от %3%4")
                       .arg(dep, f.number, f.date,
                            f.correction ? QStringLiteral(", ") + f.kindText().toLower() : QStringLiteral(", первичный"));
    }
    // Nothing is new or changed: the clerk is told so, and the forms are shown as they were
    // issued.
    if (toIssue.isEmpty()) {
        ui::Dialogs::show(QStringLiteral("Табель за %1 %2 г. уже выдан и с тех пор не менялся: %3.")
                              .arg(monthBox->currentText().toLower())
                              .arg(year())
                              .arg(unchanged.join(QStringLiteral("; "))),
                          QStringLiteral("Табель Т-13"), ui::Icon::Information);
        prepareForm();
        report.preview(this);
        return;
    }
    if (!ui::Dialogs::ask(
            QStringLiteral(
                "Выдать табель Т-13 за %1 %2 г.?\n%3\nВыданный табель хранится с его цифрами; изменить его потом можно только корректирующим.")
                .arg(monthBox->currentText().toLower())
                .arg(year())
                .arg(toIssue.join(u'\n')),
            QStringLiteral("Табель Т-13")))
        return;
    {
        ui::Hourglass wait;
        db::Connection& c = desktop.dm().connection;
        // every form of the month or none: a number refused leaves nothing issued
        db::Transaction tx(c);
        // Only forms not yet issued are written, each with the month's lines.
        for (const T13Form& f : shown_.forms)
            if (!f.issued) issueTimesheet(c, year(), month(), f, lines_);
        tx.commit();
    }
    // The next number is taken after the commit, for the year of the date in the picker.
    numberEdit->setText(nextTimesheetNumber(desktop.dm().connection, datePicker->date().year()));
    showIssued();
    // the forms as issued
    prepareForm();
    report.preview(this);
}

} // namespace app
