/*
 * Builds the SQL for four monthly timesheets of workers with their earnings (piece-work, two kinds
 * of hourly works, and a general one) and runs them in a modal window. The window shows one of the
 * four at a time, picked by open(). The constructor prepares every statement, and open() points
 * the grid at the kind's query through shownRows. Each change of month or year closes the shown
 * query, sets the month's parameters, reopens it, refreshes the four money totals and recolours
 * the day columns. The shown rows can also be rebuilt for an open month, reread, or exported to a
 * workbook.
 */
#include "EarningsTimesheetWindow.h"

#include "core/Period.h"
#include "MonthChoice.h"
#include "core/HourlyKinds.h"
#include "core/HourlyWorkRows.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/ClosedMonths.h"
#include "platform/ui/Dialogs.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"
#include "export/WorkbookWriter.h"
#include "platform/db/Format.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<EarningsTimesheetWindow> registration;

namespace sql {

QStringList timesheetDays()
{
    QStringList out;
    // Each of the 31 entries but the last ends in a separator, so the list can be spliced between
    // a select list ending in a comma and the "from" line.
    for (int d = 1; d <= 31; ++d) out << QStringLiteral("sum(\th. d%1\t) as \td%1\t").arg(d) + (d < 31 ? QStringLiteral(",\t") : QString());
    return out;
}

namespace {

// The timesheet of one kind of hourly works by worker and day or night: the day cells summed from the
// timesheet rows, and beside them the month's works of that kind added up once per worker and day or
// night (hours, pay and the average price of an hour, 0 without hours).
QStringList hourlyByWorker(HourlyWorkKind kind)
{
    // the kind is the program's own constant, part of the statement's text like its columns
    const QString k = QString::number(kindId(kind));
    // The CTE f adds up the period's works of the kind per worker and day or night. The period is
    // the lower bound d_date2 inclusive and the upper bound d_date1 exclusive. f is left-joined,
    // so a worker with timesheet rows but no such works still gets a row, with null hours and pay
    // and an average price of 0. The kind's number is pasted into the text both in f and in the
    // filter on h.i_type.
    return QStringList{
               QStringLiteral("with f as (select id_p, i_night, sum(cnt) i_time, sum(cnt*price)::numeric(20,2) f_price,"),
               QStringLiteral(
                   "  case when coalesce(sum(cnt),0)::numeric(20,2)=0 then 0 else coalesce(sum(cnt*price)/sum(cnt),0)::numeric(20,2) end average_price"),
               QStringLiteral("  from accounts_dep.fatigue where d_date<:d_date1 and d_date>=:d_date2 and id_o=") + k
                   + QStringLiteral(" group by id_p, i_night)"),
               QStringLiteral(
                   "select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
               QStringLiteral("f.i_time, f.f_price, coalesce(f.average_price, 0) average_price,"),
           }
           + timesheetDays()
           + QStringList{
               QStringLiteral("from cmn_contractor.person p join accounts_dep.h_tabel h on h.w_id=p.id"),
               QStringLiteral("left join f on f.id_p=p.id and f.i_night=h.i_night"),
               QStringLiteral("where h.year=:i_year and h.month=:i_month and h.i_type=") + k + u' ',
               QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night, f.i_time, f.f_price, f.average_price"),
               QStringLiteral("order by fio"),
           };
}
} // namespace

// Each correlated subquery has its own pair of named bounds (d_date1/2, 3/4, 5/6), with the upper
// bound exclusive as elsewhere. Pay counts only the good pieces, kol_vo minus brak, times cena.
// i_type=0 keeps the timesheet rows of piece-work. There is no s_night column here, so kKinds
// hides it for this kind.
const QStringList pieceworkRows =
    QStringList{
        QStringLiteral("select p.s_caption fio, p.id,h.i_type,"),
        QStringLiteral("(select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.w_id=p.id) i_time,"),
        QStringLiteral(
            "(select sum((s.kol_vo-s.brak)*s.cena)::numeric(20,2)from accounts_dep.smena s where s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id) f_price,"),
        QStringLiteral(
            "(select case when coalesce(sum(s.time),0)::numeric(20,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(20,2) end from accounts_dep.smena s where s.data<:d_date5 and s.data>=:d_date6 and s.w_id=p.id) average_price,"),
    }
    + timesheetDays()
    + QStringList{
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=0"),
        QStringLiteral("group by p.id, p.s_caption, h.i_type"),
        QStringLiteral("order by fio"),
    };

// Built once at static initialisation from the same template, differing only in the kind pasted
// into the text.
const QStringList auxiliaryRows = hourlyByWorker(HourlyWorkKind::Auxiliary);
const QStringList averagePieceworkRows = hourlyByWorker(HourlyWorkKind::AveragePiecework);

// Hours and pay add the shifts to the hourly works of every kind, with no id_o filter. Each side
// is coalesced, so a worker with only one of them still gets a number, not null. There is no
// i_type filter, so the day cells sum the worker's rows of all types. There is no average_price
// column, which is why the General kind hides it.
const QStringList generalRows =
    QStringList{
        QStringLiteral("select p.s_caption fio, p.id,"),
        QStringLiteral(
            "coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.w_id=p.id),0)+"),
        QStringLiteral(
            "coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date7 and f.d_date>=:d_date8 and f.id_p=p.id),0) i_time,"),
        QStringLiteral(
            "coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(20,2)from accounts_dep.smena s where s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0)+ "),
        QStringLiteral(
            "coalesce((select sum(f.cnt*f.price)::numeric(20,2)from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id),0) f_price,"),
    }
    + timesheetDays()
    + QStringList{
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id"),
        QStringLiteral("group by p.id, p.s_caption"),
        QStringLiteral("order by fio"),
    };

// Only shifts with a positive price and count are summed. With no such rows sum() gives null, and
// showTotal then leaves the label empty.
const QString pieceworkAmount = QStringLiteral(
    "select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0");
const QString auxiliaryAmount = QStringLiteral(
    "select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and f.id_o=7777");
const QString averagePieceworkAmount = QStringLiteral(
    "select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and f.id_o=7778");
// The piece part (its binary noise dropped: numeric keeps the 15 digits a double holds) and the
// hourly part added as they are, then rounded once to the kopeck.
const QString totalAmount = QStringLiteral(
    "select (coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0),0)\n"
    "+coalesce((select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.cnt>0 and f.price>0),0))::numeric(20,2) as price");

// The distinct years are found by leaps along the index on (year, month, smena), a probe for each
// year, not by reading every row the plant has kept: a year's rows are 50,000 on a plant of
// 1,000 workers. A row without a year, if there were one, still shows as the empty year at the end.
const QString years =
    QStringLiteral("with recursive y(year) as (\n"
                   "  select min(year) from accounts_dep.h_tabel\n"
                   "  union all\n"
                   "  select (select min(h.year) from accounts_dep.h_tabel h where h.year > y.year) from y where y.year is not null)\n"
                   "select y.year from y where y.year is not null\n"
                   "union select n.year from (select year from accounts_dep.h_tabel where year is null limit 1) n\n"
                   "union select :this_year order by year");

} // namespace sql

// Works by field name on one record. An unknown field (index below 0) or an empty cell gives an
// empty string, so an export can ask every kind for the same columns. For example, a General row
// asked for "average_price" writes nothing.
QString exportText(const db::Query& q, int record, const QString& field)
{
    const int f = q.fieldIndex(field);
    if (f < 0 || !q.cell(record, f)) return QString();
    switch (q.fieldKind(f)) {
    case db::FieldKind::Float:
    case db::FieldKind::Numeric:
        // Float and numeric values go through a double and the general number format.
        return db::formatGeneral(q.value(record, f).toDouble());
    case db::FieldKind::FixedText: {
        QString s = q.text(record, f);
        while (s.endsWith(u' ')) s.chop(1);
        return s;
    }
    default:
        return q.text(record, f);
    }
}

namespace {
const QColor kRed(255, 0, 0);

// What each kind shows: its caption, its rows, and whether the day/night and the hour's pay columns.
struct KindLook {
    EarningsKind kind;
    const char* caption;
    // A pointer to member, so this one static table can name the query of whichever window
    // instance uses it.
    db::Query EarningsTimesheetWindow::*rows;
    bool night, average;
};
// The flags follow the statements: only the two hourly kinds select s_night, and General has no
// average_price. The first entry is also the fallback for a kind not listed.
const KindLook kKinds[] = {
    {EarningsKind::PieceWork, "Табель сделка (27)", &EarningsTimesheetWindow::pieceworkRows, false, true},
    {EarningsKind::Auxiliary, "Табель хоз. работы (27)", &EarningsTimesheetWindow::auxiliaryRows, true, true},
    {EarningsKind::AveragePiecework, "Табель ср. сдельная (27)", &EarningsTimesheetWindow::averagePieceworkRows, true, true},
    {EarningsKind::General, "Общий табель (27)", &EarningsTimesheetWindow::generalRows, false, false},
};

} // namespace

EarningsTimesheetWindow::EarningsTimesheetWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Each query is tied to its statement text on the data module's connection. The timesheet
    // lists are joined with newlines into single statements.
    prepareMonthStatements(&desktop.dm().connection, {{&pieceworkRows, sql::pieceworkRows.join(u'\n')},
                                                      {&auxiliaryRows, sql::auxiliaryRows.join(u'\n')},
                                                      {&averagePieceworkRows, sql::averagePieceworkRows.join(u'\n')},
                                                      {&generalRows, sql::generalRows.join(u'\n')},
                                                      {&totalAmount, sql::totalAmount},
                                                      {&pieceworkAmount, sql::pieceworkAmount},
                                                      {&auxiliaryAmount, sql::auxiliaryAmount},
                                                      {&averagePieceworkAmount, sql::averagePieceworkAmount},
                                                      {&years, sql::years}});
    readOnStandby(desktop.dm(), this,
                  {&pieceworkRows, &auxiliaryRows, &averagePieceworkRows, &generalRows, &totalAmount, &pieceworkAmount, &auxiliaryAmount,
                   &averagePieceworkAmount, &years});
    showTimesheetColumns(timesheetGrid,
                         withDaysAndTotals({ui::column("fio", "Фамилия И. О.", 225), ui::column("s_night", " ", 34, Qt::AlignCenter)}));

    // The year list reacts to activated rather than to an index change, so only a user's choice of
    // year rereads the month.
    ui::on(monthBox, &QComboBox::currentIndexChanged, this, [this] { monthChosen(); });
    ui::on(yearList, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    ui::on(rebuildButton, &QPushButton::clicked, this, [this] { rebuild(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    // exportWorkbook hands exportButton to ExportProgress. Whenever the dialog finishes, closed()
    // puts the button's caption back.
    ui::on(this, &QDialog::finished, this, [this] { closed(); });
}

void EarningsTimesheetWindow::open(EarningsKind kind)
{
    // The loop keeps the last matching entry, and falls back to the first entry if none matches.
    const KindLook* look = &kKinds[0];
    for (const KindLook& k : kKinds)
        if (k.kind == kind) look = &k;
    kind_ = kind;
    setWindowTitle(QString::fromUtf8(look->caption));
    // shownRows must be set before openOnThisMonth, because monthChosen does nothing while it is
    // null.
    shownRows = &(this->*(look->rows));
    timesheetGrid->setColumnShown(timesheetGrid->columnIndex(QStringLiteral("s_night")), look->night);
    timesheetGrid->setColumnShown(timesheetGrid->columnIndex(QStringLiteral("average_price")), look->average);
    timesheetGrid->setQuery(shownRows);

    // Dropping the cached calendar before the month opens makes recolourDays and the norm read it
    // afresh.
    desktop.dm().calendar.forget(); // an edit of the calendar since, here or on another workstation
    openOnThisMonth(monthBox, yearList, years, [this] { monthChosen(); });
    // showModal returns only when the window closes. After that the queries are closed, and both
    // optional columns are shown again, so the next open() starts from all columns and hides only
    // what its kind lacks.
    ui::showModal(this);
    shownRows->close();
    years.close();
    timesheetGrid->setColumnShown(timesheetGrid->columnIndex(QStringLiteral("s_night")), true);
    timesheetGrid->setColumnShown(timesheetGrid->columnIndex(QStringLiteral("average_price")), true);
}

void EarningsTimesheetWindow::activated()
{
    // If the grid has since been given another query, it is pointed back at the kind's rows.
    // Otherwise the grid is left alone.
    if (shownRows && timesheetGrid->query() != shownRows) timesheetGrid->setQuery(shownRows);
}

int EarningsTimesheetWindow::year() const { return chosenYear(yearList); }

// Each total is reread for the chosen month. A null price (nothing summed) clears the label.
// Otherwise it is shown with two decimals, so 1234.5 reads "1234.50".
void EarningsTimesheetWindow::showTotal(db::Query& q, QLabel* label)
{
    q.close();
    setMonthParams(q, month(), year());
    q.open();
    const db::Field v = q.fieldByName(QStringLiteral("price"));
    label->setText(v.isNull() ? QString() : db::formatMask(v.asFloat(), QStringLiteral("#0.00")));
}

void EarningsTimesheetWindow::monthChosen()
{
    if (!shownRows) return;
    shownRows->close();
    // Rows, then the four totals, then the colours. Every one of them reads month() and year()
    // from the boxes at that moment.
    setMonthParams(*shownRows, month(), year());
    shownRows->open();
    showTotal(totalAmount, totalValue);
    showTotal(pieceworkAmount, pieceworkValue);
    showTotal(auxiliaryAmount, auxiliaryValue);
    showTotal(averagePieceworkAmount, averagePieceworkValue);
    recolourDays();
}

// Days of the month: red on the production calendar's days off; the days past the month's end are
// hidden. Beside the month, its norm.
void EarningsTimesheetWindow::recolourDays()
{
    ProductionCalendar& calendar = desktop.dm().calendar;
    normLabel->setText(normText(calendar.norm(year(), month())));
    // In a 30-day month, d31 fails inMonth and is hidden, and d=10 tests first.addDays(9), the
    // tenth.
    const QDate first = monthFirstDay(month(), year());
    for (int d = 1; d <= 31; ++d) {
        const int i = timesheetGrid->columnIndex(QStringLiteral("d%1").arg(d));
        ui::GridColumn& c = timesheetGrid->column(i);
        const bool inMonth = d <= first.daysInMonth();
        // Working days get an invalid QColor, the grid's default, so a day off coloured red in a
        // previous month does not stay red.
        c.textColor = c.titleColor = inMonth && calendar.isDayOff(first.addDays(d - 1)) ? kRed : QColor();
        timesheetGrid->setColumnShown(i, inMonth);
    }
    // Applied once after all 31 columns have changed.
    timesheetGrid->refreshColumns();
}

void EarningsTimesheetWindow::refresh()
{
    // Rereads the rows and returns to the record that was current.
    if (shownRows) shownRows->reopenAt(shownRows->recNo());
}

void EarningsTimesheetWindow::rebuild()
{
    if (!shownRows) return;
    // In a closed month the rebuild is refused and nothing is changed.
    if (refusedInClosedMonth(desktop.dm().connection, {QDate(year(), month(), 1)})) return;
    ui::Hourglass wait;
    // The hourglass lasts for the rebuild and the reread, until wait goes out of scope.
    rebuildWorkRows(desktop.dm().connection, month(), year());
    shownRows->reopenAt(shownRows->recNo());
}

void EarningsTimesheetWindow::exportWorkbook()
{
    // Nothing is exported unless the kind's query is open and a workbook could be opened.
    if (!shownRows || !shownRows->isActive()) return;
    db::Query& q = *shownRows;
    WorkbookWriter workbook; // this export's own
    if (!workbook.open()) return;
    const int n = q.recordCount();
    ExportProgress progress(exportButton, n);
    const bool general = kind_ == EarningsKind::General;

    // write takes the column, then the row. Row 1 holds the month and year, row 2 the headers, and
    // records start at row 3. Days go in columns 3–33 (d+2), and hours, pay and the price of an
    // hour in columns 34–36.
    workbook.write(1, 1, monthBox->currentText() + u' ' + yearList->shownText(), {.asText = true, .autoFit = true, .bold = true});
    workbook.write(1, 2, QStringLiteral("Фамилия И.О."), {.asText = true, .autoFit = true, .bold = true});
    for (int d = 1; d <= 31; ++d) workbook.write(d + 2, 2, QString::number(d), {.autoFit = true, .bold = true});
    workbook.write(34, 2, QStringLiteral("Итого (ч.)"), {.asText = true, .autoFit = true, .bold = true});
    workbook.write(35, 2, QStringLiteral("Итого (р.)"), {.asText = true, .autoFit = true, .bold = true});
    if (!general) workbook.write(36, 2, QStringLiteral("Час (р.)"), {.asText = true, .autoFit = true, .bold = true});

    for (int r = 0; r < n; ++r) {
        const int row = r + 3;
        workbook.write(1, row, exportText(q, r, QStringLiteral("fio")), {.asText = true, .autoFit = true});
        // The day or night column is written only for the two hourly kinds, whose statements
        // select s_night.
        if (kind_ != EarningsKind::PieceWork && !general)
            workbook.write(2, row, exportText(q, r, QStringLiteral("s_night")), {.asText = true, .autoFit = true});
        for (int d = 1; d <= 31; ++d) workbook.write(d + 2, row, exportText(q, r, QStringLiteral("d%1").arg(d)), {.autoFit = true});
        workbook.write(34, row, exportText(q, r, QStringLiteral("i_time")), {.autoFit = true});
        workbook.write(35, row, exportText(q, r, QStringLiteral("f_price")), {.autoFit = true});
        if (!general) workbook.write(36, row, exportText(q, r, QStringLiteral("average_price")), {.autoFit = true});
        // Advances the progress shown on exportButton to r+1 of n records.
        progress.step(r + 1);
    }
    workbook.show();
}

void EarningsTimesheetWindow::closed() { exportButton->setText(QStringLiteral("Excel")); }

} // namespace app
