#include "GroupTimesheetWindow.h"

#include "core/Period.h"
#include "EarningsTimesheetWindow.h"
#include "MonthChoice.h"
#include "core/HourlyWorkRows.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"
#include "export/WorkbookWriter.h"
#include "platform/db/Format.h"
#include "platform/grid/GroupGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <cmath>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<GroupTimesheetWindow> registration;

namespace sql {

// The rows of one kind of hourly works by group, worker and day or night: the day cells summed from
// the timesheet rows, and beside them the month's works of that kind read once and added up three
// ways: per worker, day or night and group (hours and pay), per worker and day or night over every
// group (the average price of an hour, 0 without hours) and per group (the group's pay). "distinct"
// keeps the rows sorted by every column after the group and the name, so workers of one name stand
// in the same order each time.
QStringList rowsByGroup(HourlyWorkKind kind)
{
    // the kind is the program's own constant, part of the statement's text like its columns
    const QString k = QString::number(kindId(kind));
    QStringList days = timesheetDays();
    days.last() = QStringLiteral("sum(\th. d31\t) as \td31, ");
    return QStringList{
               QStringLiteral("with f as materialized (select id_p, i_night, id_nom, cnt, price from accounts_dep.fatigue"),
               QStringLiteral("  where d_date<:d_date1 and d_date>=:d_date2 and id_o=") + k + QStringLiteral("),"),
               QStringLiteral(
                   "w as (select id_p, i_night, id_nom, sum(cnt) i_time, sum(cnt*price)::numeric(20,2) f_price from f group by id_p, i_night, id_nom),"),
               QStringLiteral("a as (select id_p, i_night, case when coalesce(sum(cnt),0)::numeric(20,2)=0 then 0"),
               QStringLiteral(
                   "  else coalesce(sum(cnt*price)/sum(cnt),0)::numeric(20,2) end average_price from f group by id_p, i_night),"),
               QStringLiteral("n as (select id_nom, sum(coalesce(cnt*price,0))::numeric(20,2) f_price_nom from f group by id_nom)"),
               QStringLiteral("select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, "),
               QStringLiteral("case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
               QStringLiteral("w.i_time, w.f_price, coalesce(a.average_price, 0) average_price, n.f_price_nom,"),
           }
           + days
           + QStringList{
               QStringLiteral("p.id, h.i_type\t"),
               QStringLiteral(
                   "from cmn_contractor.person p join accounts_dep.h_tabel h on h.w_id=p.id join cmn_classifier.item i on h.id_nom=i.id"),
               QStringLiteral("left join w on w.id_p=p.id and w.i_night=h.i_night and w.id_nom=h.id_nom"),
               QStringLiteral("left join a on a.id_p=p.id and a.i_night=h.i_night"),
               QStringLiteral("left join n on n.id_nom=h.id_nom"),
               QStringLiteral("where h.year=:i_year and h.month=:i_month and h.i_type=") + k,
               QStringLiteral(
                   "group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption, w.i_time, w.f_price, a.average_price, n.f_price_nom"),
               QStringLiteral("order by s_nom, fio"),
           };
}

} // namespace sql

namespace {
const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);

} // namespace

GroupTimesheetWindow::GroupTimesheetWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    prepareMonthStatements(&desktop.dm().connection,
                           {{&averagePieceworkRows, sql::rowsByGroup(HourlyWorkKind::AveragePiecework).join(u'\n')},
                            {&auxiliaryRows, sql::rowsByGroup(HourlyWorkKind::Auxiliary).join(u'\n')},
                            {&years, sql::years}});
    readOnStandby(desktop.dm(), this, {&averagePieceworkRows, &auxiliaryRows, &years});
    showTimesheetColumns(groupGrid,
                         withDaysAndTotals({ui::column("s_nom", "Номенкл. гр.", 150, Qt::AlignLeft | Qt::AlignVCenter, false),
                                            ui::column("fio", "Фамилия И.О.", 225), ui::column("s_night", "!", 34, Qt::AlignCenter)}));
    groupGrid->setGroupField(QStringLiteral("s_nom"));
    groupGrid->setFooter(QStringLiteral("fio"), QStringLiteral("ИТОГО:"), QStringLiteral("f_price"));

    ui::on(monthBox, &QComboBox::currentIndexChanged, this, [this] { monthChosen(); });
    // another year refreshes at once, as a change of month does
    ui::on(yearList, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void GroupTimesheetWindow::open(HourlyWorkKind kind)
{
    kind_ = kind;
    const bool auxiliary = kind == HourlyWorkKind::Auxiliary;
    setWindowTitle(auxiliary ? QStringLiteral("Табель по ном. гр. хоз. работы (31)")
                             : QStringLiteral("Табель по ном. гр. ср. сдельная (31)"));
    shownRows = auxiliary ? &auxiliaryRows : &averagePieceworkRows;
    groupGrid->setQuery(shownRows);

    desktop.dm().calendar.forget(); // an edit of the calendar since, here or on another workstation
    openOnThisMonth(monthBox, yearList, years, [this] { monthChosen(); });
    ui::showModal(this);
    shownRows->close();
    years.close();
}

int GroupTimesheetWindow::year() const { return chosenYear(yearList); }

void GroupTimesheetWindow::monthChosen()
{
    if (!shownRows) return;
    shownRows->close();
    setMonthParams(*shownRows, month(), year());
    shownRows->open();
    recolourDays();
}

// Days of the month: red on the production calendar's days off; past the month's end the values
// are written in the background colour and the titles silver. Beside the month, its norm.
void GroupTimesheetWindow::recolourDays()
{
    ProductionCalendar& calendar = desktop.dm().calendar;
    normLabel->setText(normText(calendar.norm(year(), month())));
    const QDate first = monthFirstDay(month(), year());
    const QColor background = groupGrid->palette().color(QPalette::Base);
    for (int d = 1; d <= 31; ++d) {
        ui::GridColumn& c = groupGrid->column(groupGrid->columnIndex(QStringLiteral("d%1").arg(d)));
        if (d <= first.daysInMonth()) {
            c.textColor = c.titleColor = calendar.isDayOff(first.addDays(d - 1)) ? kRed : QColor();
        } else {
            c.textColor = background;
            c.titleColor = kSilver;
        }
    }
    groupGrid->refreshColumns();
}

void GroupTimesheetWindow::refresh()
{
    if (shownRows) shownRows->reopenAt(shownRows->recNo());
}

void GroupTimesheetWindow::exportWorkbook()
{
    if (!shownRows || !shownRows->isActive()) return;
    const db::Query& q = *shownRows;
    WorkbookWriter workbook; // this export's own
    if (!workbook.open()) return;
    ExportProgress progress(exportButton, QStringLiteral("..."));
    const QString priceNom = QStringLiteral("f_price_nom");
    auto total = [&](int record) { return record < 0 ? 0.0 : q.value(record, q.fieldIndex(priceNom)).toDouble(); };

    workbook.write(1, 1, monthBox->currentText() + u' ' + yearList->shownText(), {.asText = true, .autoFit = true, .bold = true});
    workbook.write(1, 2, kind_ == HourlyWorkKind::Auxiliary ? QStringLiteral("ХОЗ. РАБОТЫ") : QStringLiteral("СР. СДЕЛЬНАЯ"),
                   {.asText = true, .autoFit = true, .bold = true});
    workbook.write(2, 2, QStringLiteral("Фамилия И.О."), {.asText = true, .autoFit = true, .bold = true});
    for (int d = 1; d <= 31; ++d) workbook.write(d + 3, 2, QString::number(d), {.autoFit = true, .bold = true});
    workbook.write(35, 2, QStringLiteral("Итого (ч.)"), {.asText = true, .autoFit = true, .bold = true});
    workbook.write(36, 2, QStringLiteral("Итого (р.)"), {.asText = true, .autoFit = true, .bold = true});
    workbook.write(37, 2, QStringLiteral("Час (р.)"), {.asText = true, .autoFit = true, .bold = true});

    const int n = q.recordCount();
    workbook.write(1, 3, n ? exportText(q, 0, QStringLiteral("s_nom")) : QString(), {.asText = true, .autoFit = true, .bold = true});
    QString group = n ? exportText(q, 0, QStringLiteral("id_nom")) : QString();
    // the grand total is added up in kopecks, so that it reads as the sum of the groups' totals
    double groupTotal = 0;
    qint64 grandKopecks = 0;
    int r = 4;
    for (int rec = 0; rec < n; ++rec) {
        const QString id = exportText(q, rec, QStringLiteral("id_nom"));
        if (id != group) {
            // the group ends: its total, then the next group's name (not bold)
            workbook.write(2, r, QStringLiteral("ИТОГО:"), {.asText = true, .autoFit = true, .bold = true});
            workbook.write(36, r, db::formatGeneral(groupTotal), {.autoFit = true, .bold = true});
            grandKopecks += std::llround(groupTotal * 100);
            ++r;
            workbook.write(1, r, exportText(q, rec, QStringLiteral("s_nom")), {.asText = true, .autoFit = true});
            group = id;
            ++r;
        }
        workbook.write(2, r, exportText(q, rec, QStringLiteral("fio")), {.asText = true, .autoFit = true});
        workbook.write(3, r, exportText(q, rec, QStringLiteral("s_night")), {.asText = true, .autoFit = true});
        for (int d = 1; d <= 31; ++d) workbook.write(d + 3, r, exportText(q, rec, QStringLiteral("d%1").arg(d)), {.autoFit = true});
        workbook.write(35, r, exportText(q, rec, QStringLiteral("i_time")), {.autoFit = true});
        workbook.write(36, r, exportText(q, rec, QStringLiteral("f_price")), {.autoFit = true});
        workbook.write(37, r, exportText(q, rec, QStringLiteral("average_price")), {.autoFit = true});
        groupTotal = total(rec);
        ++r;
        progress.step(r - 3);
    }
    workbook.write(2, r, QStringLiteral("ИТОГО:"), {.asText = true, .autoFit = true, .bold = true});
    workbook.write(36, r, db::formatGeneral(groupTotal), {.autoFit = true, .bold = true});
    grandKopecks += std::llround(groupTotal * 100);
    workbook.write(1, r + 1, QStringLiteral("ИТОГО:"), {.asText = true, .autoFit = true, .bold = true});
    workbook.write(36, r + 1, db::formatGeneral(double(grandKopecks) / 100), {.autoFit = true, .bold = true});
    workbook.show();
}

} // namespace app
