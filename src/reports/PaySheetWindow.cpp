/*
 * A dialog for the month's pay sheet. The report is laid out once, in the constructor, over
 * payRows, and holds a pointer to shownHead_. Preview and export follow the same steps:
 * keepCoefficient checks and stores the coefficient, and readMonth reopens payRows for the chosen
 * month and department and fills shownHead_. Then prepareSheet renders the report, or
 * writePaySheet copies the rows into a workbook. openFor sets the defaults, shows the window
 * modally and closes the query once the window shuts.
 */
#include "PaySheetWindow.h"

#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "core/Period.h"
#include "core/Settings.h"
#include "core/Staff.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<PaySheetWindow> registration;

PaySheetWindow::PaySheetWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    payRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), this, {&payRows});
    payRows.setSql(paySheetStatement());
    // The layout keeps the address of shownHead_ and reads it only when the report is prepared, so
    // readMonth must fill shownHead_ before each prepare.
    layOutPaySheet(report, payRows, &shownHead_);

    // Any change of month, year or department clears the summary, so the counts from the last read
    // never appear beside a choice they don't describe.
    ui::on(monthBox, &QComboBox::activated, this, [this] { summaryLabel->clear(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { summaryLabel->clear(); });
    ui::on(departmentBox, &QComboBox::activated, this, [this] { summaryLabel->clear(); });
    ui::on(previewButton, &QPushButton::clicked, this, [this] { preview(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void PaySheetWindow::fillDepartments()
{
    // Keeps the previous choice across refills by its id. On the first fill the box is empty, so
    // -1 picks "Все подразделения". If the chosen department has gone, findData gives -1 and the
    // first entry is chosen.
    const int chosen = departmentBox->count() ? departmentBox->currentData().toInt() : -1;
    departmentBox->clear();
    departmentBox->addItem(QStringLiteral("Все подразделения"), -1);
    for (const Department& d : departments(desktop.dm().connection)) departmentBox->addItem(d.name, d.id);
    // The id 0 stands for workers with no department, matching department().
    departmentBox->addItem(QStringLiteral("Без подразделения"), 0);
    const int at = departmentBox->findData(chosen);
    departmentBox->setCurrentIndex(at < 0 ? 0 : at);
}

// With no current entry (an empty box) the answer is -1, every department.
int PaySheetWindow::department() const { return departmentBox->currentIndex() < 0 ? -1 : departmentBox->currentData().toInt(); }

void PaySheetWindow::openFor(const QDate& today)
{
    // QDate clamps the day, so 31 March becomes 28 or 29 February, and only its month and year are
    // used.
    const QDate last = today.addMonths(-1);
    monthBox->setCurrentIndex(last.month() - 1);
    // The year list is built from the current date, not from `today`, while the year chosen comes
    // from `today`.
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), last.year());
    fillDepartments();
    coefficient_ = readPayCoefficient(desktop.dm().connection);
    coefficientEdit->setText(coefficient_.text());
    // the plant's coefficient is the administrator's to set
    coefficientEdit->setReadOnly(desktop.session().role != Role::Administrator);
    summaryLabel->clear();
    ui::showModal(this);
    // Runs after the modal window closes and releases the rows read for the sheet.
    payRows.close();
}

bool PaySheetWindow::keepCoefficient()
{
    const std::optional<PayCoefficient> typed = parsePayCoefficient(coefficientEdit->text());
    if (!typed) {
        ui::Dialogs::error(
            QStringLiteral("Районный коэффициент — число от 1 до 3, до трёх знаков после запятой (например, 1,2 или 1,15)."));
        coefficientEdit->setFocus();
        return false;
    }
    // Stored only when the value differs and the field is editable. A read-only field still
    // re-parses the text into coefficient_.
    if (!(*typed == coefficient_) && !coefficientEdit->isReadOnly()) writePayCoefficient(desktop.dm().connection, *typed);
    coefficient_ = *typed;
    // Writes the parsed value back, so the field shows its canonical text.
    coefficientEdit->setText(coefficient_.text());
    return true;
}

QString PaySheetWindow::title() const
{
    // a paid month's sheet says that its figures can no longer change
    const bool closed = monthClosed(desktop.dm().connection, year(), month());
    return QStringLiteral("Ведомость за %1 %2 г.%3")
        .arg(monthBox->currentText())
        .arg(year())
        .arg(closed ? QStringLiteral(" (месяц закрыт)") : QString());
}

void PaySheetWindow::readMonth()
{
    ui::Hourglass wait;
    const QDate first(year(), month(), 1);
    payRows.close();
    // The period is half-open: for November, from 01.11 up to but excluding 01.12.
    setPayPeriod(payRows, first, first.addMonths(1), coefficient_, department());
    payRows.open();
    double total = 0, net = 0;
    for (int r = 0; r < payRows.recordCount(); ++r) {
        total += payRows.value(r, payRows.fieldIndex(QStringLiteral("total"))).toDouble();
        net += payRows.value(r, payRows.fieldIndex(QStringLiteral("net"))).toDouble();
    }
    summaryLabel->setText(QStringLiteral("Работников: %1, начислено: %2 (без р/к %3).")
                              .arg(payRows.recordCount())
                              .arg(db::formatMask(total, QStringLiteral("#0.00")), db::formatMask(net, QStringLiteral("#0.00"))));
    // The last day for the head, e.g. 1 November plus 30-1 days gives 30 November.
    const QDate last = first.addDays(first.daysInMonth() - 1);
    shownHead_.title = title();
    shownHead_.organisation = readSetting(desktop.dm().connection, QStringLiteral("t13.organisation"));
    shownHead_.department = department() == -1 ? QStringLiteral("все подразделения") : departmentBox->currentText();
    shownHead_.period = QStringLiteral("с %1 по %2").arg(db::formatDate(first), db::formatDate(last));
    shownHead_.coefficient = coefficient_;
}

void PaySheetWindow::prepareSheet()
{
    ui::Hourglass wait;
    report.title = shownHead_.title;
    report.prepare();
}

void PaySheetWindow::preview()
{
    if (!keepCoefficient()) return;
    readMonth();
    prepareSheet();
    report.preview(this);
}

void PaySheetWindow::exportWorkbook()
{
    if (!keepCoefficient()) return;
    readMonth();
    workbook.setName(shownHead_.title);
    // If the workbook cannot be opened, nothing is written or shown.
    if (!workbook.open()) return;
    {
        // The hourglass is scoped so that it ends before the workbook is shown.
        ui::Hourglass wait;
        writePaySheet(*workbook.workbook(), payRows, shownHead_);
    }
    workbook.show();
}

} // namespace app
