/*
 * Drives the T-13 form over the T13 query. OpenFor fills the organisation and department from
 * stored settings, dates the document today and makes the calendar be read anew. It then shows the
 * window modally and, once it closes, closes the query and drops the lines. Preview and Excel run
 * the same steps in order: store the typed head, offer the timesheet check, and read the lines.
 * Preview then prepares the report with the header as typed; Excel writes the lines and header
 * into a workbook.
 */
#include "TimesheetT13.h"

#include "T13Form.h"
#include "core/Forms.h"
#include "core/Period.h"
#include "core/Unit6.h"
#include "maintenance/TimesheetCheck.h"
#include "platform/db/Format.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

namespace app {

namespace {
// Keys of the two settings read on opening and written back by keepHead.
const QString kOrganisation = QStringLiteral("t13.organisation");
const QString kDepartment = QStringLiteral("t13.department");
} // namespace

TFormT13::TFormT13(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ComboBox2->addItems(timesheetYears(QDate::currentDate()));
    T13.setConnection(&forms.dm().ADO_DB);
    forms.dm().readOnStandby(this, {&T13});
    T13.setSql(t13Statement());
    // The layout is handed lines_ and shown_, which readLines and prepareForm fill before each
    // print.
    layOutT13(QuickRep1, T13, lines_, shown_);

    // Changing month or year only refreshes the norm and clears the count; lines are read only
    // when a button is pressed.
    ui::on(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    ui::on(ComboBox2, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormT13::OpenFor(const QDate& date)
{
    ComboBox1->setCurrentIndex(date.month() - 1);
    ui::chooseYear(ComboBox2, timesheetYears(QDate::currentDate()), date.year());
    db::Connection& c = forms.dm().ADO_DB;
    Edit1->setText(readSetting(c, kOrganisation));
    Edit2->setText(readSetting(c, kDepartment));
    DateT->setDate(QDate::currentDate());
    forms.dm().Calendar.forget();   // an edit of the calendar since, here or on another workstation
    ComboBox1Change();
    ui::showModal(this);
    // Runs after the modal window closes, so the next opening starts with no query open and no
    // lines.
    T13.close();
    lines_.clear();
}

void TFormT13::ComboBox1Change()
{
    LabelNorm->setText(normText(forms.dm().Calendar.norm(year(), month())));
    // The count shown belongs to the month last read, so it is cleared.
    Label7->clear();
}

T13Header TFormT13::header() const
{
    // The period runs from the first to the last day, e.g. February 2024 has 29 days, so
    // first.addDays(28) gives 29 February.
    const QDate first(year(), month(), 1);
    return {Edit1->text().trimmed(), Edit2->text().trimmed(), Edit3->text().trimmed(), db::formatDate(DateT->date()),
            db::formatDate(first), db::formatDate(first.addDays(first.daysInMonth() - 1))};
}

void TFormT13::keepHead()
{
    db::Connection& c = forms.dm().ADO_DB;
    const QString organisation = Edit1->text().trimmed(), department = Edit2->text().trimmed();
    // Writes only when either value changed, and both in one transaction.
    if (organisation == readSetting(c, kOrganisation) && department == readSetting(c, kDepartment)) return;
    db::Transaction tx(c);
    writeSetting(c, kOrganisation, organisation);
    writeSetting(c, kDepartment, department);
    tx.commit();
}

bool TFormT13::offerCheck()
{
    const QDate first(year(), month(), 1);
    // The form prints the timesheet rows as they are; rows out of step with the records are
    // better mended first, and the check says where.
    TFormCheck* check = forms.formCheck();
    {
        ui::Hourglass wait;
        // Runs the check without showing its window; only the count of differences is used here.
        check->choose(first);
    }
    const size_t differences = check->differences().size();
    if (differences > 0
        && ui::Dialogs::ask(QStringLiteral("Табель за %1 %2 г. расходится с записями: %3 клет. (их покажет «Проверка табеля»).\n"
                                           "Открыть проверку, чтобы исправить табель? «Нет» — показать табель как есть.")
                                .arg(ComboBox1->currentText())
                                .arg(year())
                                .arg(differences),
                            QStringLiteral("Табель Т-13"))) {
        // On "Да" the check window opens modally on the month and the T-13 action stops; "Нет"
        // goes on with the rows as they are.
        check->OpenFor(first);
        return false;
    }
    return true;
}

void TFormT13::readLines()
{
    ui::Hourglass wait;
    T13.close();
    // The query is closed before its month is set and then reopened; t13Lines codes its rows using
    // the calendar.
    setT13Month(T13, month(), year());
    T13.open();
    lines_ = t13Lines(T13, forms.dm().Calendar, month(), year());
    int hours = 0;
    for (const T13Line& l : lines_) hours += l.monthHours;
    Label7->setText(QStringLiteral("Работников: %1, отработано часов за месяц: %2.").arg(lines_.size()).arg(hours));
}

void TFormT13::prepareForm()
{
    ui::Hourglass wait;
    // shown_ is set before prepare, so the form prints the header as typed now.
    shown_ = header();
    QuickRep1.title = QStringLiteral("Табель Т-13 за %1 %2 г.").arg(ComboBox1->currentText()).arg(year());
    QuickRep1.prepare();
}

void TFormT13::Button1Click()
{
    keepHead();
    // keepHead comes before the check offer, so the typed head is stored even when the user goes
    // to the check instead.
    if (!offerCheck()) return;
    readLines();
    prepareForm();
    QuickRep1.preview(this);
}

void TFormT13::Button2Click()
{
    keepHead();
    if (!offerCheck()) return;
    readLines();
    excel.setName(QStringLiteral("Табель Т-13 %1 %2").arg(ComboBox1->currentText()).arg(year()));
    // A result of -1 from ExcelOpen leaves nothing written. The workbook stays hidden while it is
    // filled.
    if (ExcelOpen(QString(), excel) == -1) return;
    ExcelSetVisible(false, excel);
    {
        ui::Hourglass wait;
        writeT13(*excel.workbook(), lines_, header());
    }
    ExcelSetVisible(true, excel);
}

} // namespace app
