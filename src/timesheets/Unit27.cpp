/*
 * Builds and shows the monthly timesheet per worker in one of four modes, with SQL assembled from
 * the shared day lines that timesheetDays returns plus each mode's own head and tail. OpenMode
 * picks a row of kModes, points DataSet at that mode's query and shows the window modally.
 * Choosing a month or year reruns DataSet and the four footer totals with the same month
 * parameters, then recolours the day columns from the production calendar. Refresh, rebuild and
 * Excel export all work on whatever DataSet points to, so each of them does nothing before a mode
 * is set.
 */
#include "Unit27.h"

#include "core/Period.h"
#include "MonthChoice.h"
#include "WorkRows.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "excel/Excel.h"
#include "platform/db/Format.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

namespace app {

namespace sql {

QStringList timesheetDays()
{
    // Each entry sums the worker's hours for one day into a column named d1…d31. Every entry but
    // the 31st ends with a comma, so the list drops straight between the select's last computed
    // column and its from clause.
    QStringList out;
    for (int d = 1; d <= 31; ++d)
        out << QStringLiteral("sum(\th. d%1\t) as \td%1\t").arg(d) + (d < 31 ? QStringLiteral(",\t") : QString());
    return out;
}

namespace {

// The timesheet of one kind of hourly works by worker and day or night.
QStringList hourlyByWorker(int kind)
{
    // Builds one statement for either hourly kind. The fatigue rows are filtered by f.id_o equal
    // to the kind and by the same day/night flag as the h_tabel row, so each worker gets one day
    // row and one night row.
    const QString k = QString::number(kind);
    // The average price is weighted by hours, sum(cnt*price)/sum(cnt). For example, 8 h at 100 and
    // 2 h at 150 give 1100/10 = 110.00. A worker with no hours gets 0 instead of a division by
    // zero.
    return QStringList{
               QStringLiteral("select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
               QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.id_p=p.id and f.id_o=")
                   + k + QStringLiteral(" and f.i_night=h.i_night) i_time,"),
               QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.id_p=p.id and f.id_o=")
                   + k + QStringLiteral(" and f.i_night=h.i_night) f_price,"),
               QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
               QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and f.id_o=") + k
                   + QStringLiteral(" and f.i_night=h.i_night) average_price,"),
           }
           + timesheetDays()
           + QStringList{
               QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
               QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=") + k + u' ',
               QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night"),
               QStringLiteral("order by fio"),
           };
}
} // namespace

// The piece-work timesheet reads its hours and pay from smena, where pay is (kol_vo−brak)×cena, so
// rejected pieces earn nothing. Its average_price is therefore pay per hour worked.
const QStringList H_Tabel0 =
    QStringList{
        QStringLiteral("select p.s_caption fio, p.id,h.i_type,"),
        QStringLiteral("(select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.w_id=p.id) i_time,"),
        QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id) f_price,"),
        QStringLiteral("(select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from accounts_dep.smena s where s.data<:d_date5 and s.data>=:d_date6 and s.w_id=p.id) average_price,"),
    }
    + timesheetDays()
    + QStringList{
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=0"),
        QStringLiteral("group by p.id, p.s_caption, h.i_type"),
        QStringLiteral("order by fio"),
    };

const QStringList H_Tabel7777 = hourlyByWorker(7777);
const QStringList H_Tabel7778 = hourlyByWorker(7778);

// Each sum is coalesced to 0 before the two are added, so a worker with only piece work or only
// hourly work still gets a total rather than null. This statement has no average_price column.
const QStringList H_Tabel_all =
    QStringList{
        QStringLiteral("select p.s_caption fio, p.id,"),
        QStringLiteral("coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.w_id=p.id),0)+"),
        QStringLiteral("coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date7 and f.d_date>=:d_date8 and f.id_p=p.id),0) i_time,"),
        QStringLiteral("coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0)+ "),
        QStringLiteral("coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id),0) f_price,"),
    }
    + timesheetDays()
    + QStringList{
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id"),
        QStringLiteral("group by p.id, p.s_caption"),
        QStringLiteral("order by fio"),
    };

const QString price = QStringLiteral(
    "select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0");
const QString price7 = QStringLiteral(
    "select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and f.id_o=7777");
const QString price8 = QStringLiteral(
    "select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and f.id_o=7778");
// The piece part (its binary noise dropped: numeric keeps the 15 digits a double holds) and the
// hourly part added as they are, then rounded once to the kopeck.
const QString all_price = QStringLiteral(
    "select (coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0),0)\n"
    "+coalesce((select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.cnt>0 and f.price>0),0))::numeric(20,2) as price");

// The distinct years are found by leaps along the index on (year, month, smena), a probe for each
// year, not by reading every row the plant has kept: a year's rows are 50,000 on a plant of
// 1,000 workers. A row without a year, if there were one, still shows as the empty year at the end.
const QString q_year = QStringLiteral(
    "with recursive y(year) as (\n"
    "  select min(year) from accounts_dep.h_tabel\n"
    "  union all\n"
    "  select (select min(h.year) from accounts_dep.h_tabel h where h.year > y.year) from y where y.year is not null)\n"
    "select y.year from y where y.year is not null\n"
    "union select n.year from (select year from accounts_dep.h_tabel where year is null limit 1) n\n"
    "union select :this_year order by year");

} // namespace sql

// A field the query lacks (f < 0), as average_price in the general timesheet, gives an empty
// string, just as an absent cell does. This lets the export loop ask for the same fields in every
// mode.
QString exportText(const db::Query& q, int record, const QString& field)
{
    const int f = q.fieldIndex(field);
    if (f < 0 || !q.cell(record, f)) return QString();
    switch (q.fieldKind(f)) {
    case db::FieldKind::Float:
    case db::FieldKind::Numeric: return db::formatGeneral(q.value(record, f).toDouble());
    case db::FieldKind::FixedText: {
        // Trailing blanks are cut one at a time, so "Иванов    " becomes "Иванов".
        QString s = q.text(record, f);
        while (s.endsWith(u' ')) s.chop(1);
        return s;
    }
    default: return q.text(record, f);
    }
}

namespace {
const QColor kRed(255, 0, 0);

// One entry per mode: its tag, window caption, the member query it shows, and whether the s_night
// and average_price columns are visible.
struct Mode {
    int tag;
    const char* caption;
    db::Query TForm27::*dataSet;
    bool night, average;
};
const Mode kModes[] = {
    {9, "Табель сделка (27)", &TForm27::H_Tabel0, false, true},
    {14, "Табель хоз. работы (27)", &TForm27::H_Tabel7777, true, true},
    {15, "Табель ср. сдельная (27)", &TForm27::H_Tabel7778, true, true},
    {17, "Общий табель (27)", &TForm27::H_Tabel_all, false, false},
};

} // namespace

// All nine statements are prepared on the same connection before the grid columns and signal
// handlers are set up.
TForm27::TForm27(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    prepareMonthStatements(&forms.dm().ADO_DB,
                           {{&H_Tabel0, sql::H_Tabel0.join(u'\n')},
                            {&H_Tabel7777, sql::H_Tabel7777.join(u'\n')},
                            {&H_Tabel7778, sql::H_Tabel7778.join(u'\n')},
                            {&H_Tabel_all, sql::H_Tabel_all.join(u'\n')},
                            {&all_price, sql::all_price},
                            {&price, sql::price},
                            {&price7, sql::price7},
                            {&price8, sql::price8},
                            {&q_year, sql::q_year}});
    forms.dm().readOnStandby(this, {&H_Tabel0, &H_Tabel7777, &H_Tabel7778, &H_Tabel_all, &all_price, &price, &price7, &price8, &q_year});
    showTimesheetColumns(DBGrid, withDaysAndTotals({ui::column("fio", "Фамилия И. О.", 225),
                                                    ui::column("s_night", " ", 34, Qt::AlignCenter)}));

    // Changing the month and activating a year both rerun the same refresh.
    ui::on(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    ui::on(cb_year, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    ui::on(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { reject(); });
    // Closing the window by any route puts the export button's caption back.
    ui::on(this, &QDialog::finished, this, [this] { FormClose(); });
}

void TForm27::OpenMode(int tag)
{
    // An unknown tag falls back to the first mode (piece work, 9), and Tag is then set to 9 as
    // well, so later checks on Tag match what is shown.
    const Mode* mode = &kModes[0];
    for (const Mode& m : kModes)
        if (m.tag == tag) mode = &m;
    Tag = mode->tag;
    setWindowTitle(QString::fromUtf8(mode->caption));
    DataSet = &(this->*(mode->dataSet));
    DBGrid->setColumnShown(DBGrid->columnIndex(QStringLiteral("s_night")), mode->night);
    DBGrid->setColumnShown(DBGrid->columnIndex(QStringLiteral("average_price")), mode->average);
    DBGrid->setQuery(DataSet);

    // Clearing the cached calendar makes the norm and the days off be read afresh for this
    // showing.
    forms.dm().Calendar.forget();   // an edit of the calendar since, here or on another workstation
    openOnThisMonth(ComboBox1, cb_year, q_year, [this] { ComboBox1Change(); });
    // showModal returns only once the window is closed. The query and year list are closed after
    // that, and both optional columns are shown again so the next mode starts with every column
    // visible.
    ui::showModal(this);
    DataSet->close();
    q_year.close();
    DBGrid->setColumnShown(DBGrid->columnIndex(QStringLiteral("s_night")), true);
    DBGrid->setColumnShown(DBGrid->columnIndex(QStringLiteral("average_price")), true);
}

void TForm27::FormActivate()
{
    // Puts the grid back on the mode's query if anything else was attached to it while the window
    // was inactive.
    if (DataSet && DBGrid->query() != DataSet) DBGrid->setQuery(DataSet);
}

int TForm27::Year() const { return chosenYear(cb_year); }

void TForm27::showTotal(db::Query& q, QLabel* label)
{
    q.close();
    // The total gets the same month and year bounds as the timesheet. A month with no matching
    // rows makes the sum null, and the label is then left empty.
    setMonthParams(q, Month(), Year());
    q.open();
    const db::Field v = q.fieldByName(QStringLiteral("price"));
    label->setText(v.isNull() ? QString() : db::formatMask(v.asFloat(), QStringLiteral("#0.00")));
}

void TForm27::ComboBox1Change()
{
    // Does nothing until OpenMode has set a mode. The timesheet, the four totals and the colours
    // are then refreshed in that order for the chosen month.
    if (!DataSet) return;
    DataSet->close();
    setMonthParams(*DataSet, Month(), Year());
    DataSet->open();
    showTotal(all_price, DBText1);
    showTotal(price, DBText2);
    showTotal(price7, DBText3);
    showTotal(price8, DBText4);
    recolourDays();
}

// Days of the month: red on the production calendar's days off; the days past the month's end are
// hidden. Beside the month, its norm.
void TForm27::recolourDays()
{
    ProductionCalendar& calendar = forms.dm().Calendar;
    LabelNorm->setText(normText(calendar.norm(Year(), Month())));
    // Each day column is checked against the first of the month. For February 2023, daysInMonth is
    // 28, so d29–d31 are hidden.
    const QDate first = monthFirstDay(Month(), Year());
    for (int d = 1; d <= 31; ++d) {
        const int i = DBGrid->columnIndex(QStringLiteral("d%1").arg(d));
        ui::GridColumn& c = DBGrid->column(i);
        const bool inMonth = d <= first.daysInMonth();
        // The day-off check runs only for days inside the month, so addDays never reaches into the
        // next month. Other columns get an invalid QColor, which clears any earlier red.
        c.textColor = c.titleColor = inMonth && calendar.isDayOff(first.addDays(d - 1)) ? kRed : QColor();
        DBGrid->setColumnShown(i, inMonth);
    }
    DBGrid->refreshColumns();
}

void TForm27::Button5Click()
{
    // The query is reopened at its current record number, so the cursor stays on the same row.
    if (DataSet) DataSet->reopenAt(DataSet->recNo());
}

void TForm27::Button3Click()
{
    if (!DataSet) return;
    ui::Hourglass wait;
    // The month's hourly-work rows are rebuilt on the database first, and the timesheet is reread
    // afterwards.
    rebuildWorkRows(forms.dm().ADO_DB, Month(), Year());
    DataSet->reopenAt(DataSet->recNo());
}

void TForm27::Button2Click()
{
    if (!DataSet || !DataSet->isActive()) return;
    db::Query& q = *DataSet;
    ExcelHandle excel;   // this export's own
    // An export that cannot open its workbook stops here without writing anything.
    if (ExcelOpen(QString(), excel) == -1) return;
    // The workbook stays hidden while the cells are written and is shown only at the end.
    ExcelSetVisible(false, excel);
    const int n = q.recordCount();
    ExcelProgress progress(Button2, n);
    // Only the general timesheet (tag 17) leaves out the per-hour column.
    const bool general = Tag == 17;

    // Row 1 holds the period, e.g. the month's name followed by the year as shown. Row 2 holds the
    // headers: day d goes in column d+2 (3…33), hours in 34, pay in 35, and pay per hour in 36.
    ExcelWriteCell(1, 1, 1, ComboBox1->currentText() + u' ' + cb_year->shownText(), true, true, true, excel);
    ExcelWriteCell(1, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true, excel);
    for (int d = 1; d <= 31; ++d) ExcelWriteCell(1, d + 2, 2, QString::number(d), false, true, true, excel);
    ExcelWriteCell(1, 34, 2, QStringLiteral("Итого (ч.)"), true, true, true, excel);
    ExcelWriteCell(1, 35, 2, QStringLiteral("Итого (р.)"), true, true, true, excel);
    if (!general) ExcelWriteCell(1, 36, 2, QStringLiteral("Час (р.)"), true, true, true, excel);

    for (int r = 0; r < n; ++r) {
        // Records start on sheet row 3, below the title and the header row.
        const int row = r + 3;
        ExcelWriteCell(1, 1, row, exportText(q, r, QStringLiteral("fio")), true, true, false, excel);
        // Column 2 gets the day/night label only in the two hourly modes (14 and 15).
        if (Tag != 9 && !general) ExcelWriteCell(1, 2, row, exportText(q, r, QStringLiteral("s_night")), true, true, false, excel);
        for (int d = 1; d <= 31; ++d)
            ExcelWriteCell(1, d + 2, row, exportText(q, r, QStringLiteral("d%1").arg(d)), false, true, false, excel);
        ExcelWriteCell(1, 34, row, exportText(q, r, QStringLiteral("i_time")), false, true, false, excel);
        ExcelWriteCell(1, 35, row, exportText(q, r, QStringLiteral("f_price")), false, true, false, excel);
        if (!general) ExcelWriteCell(1, 36, row, exportText(q, r, QStringLiteral("average_price")), false, true, false, excel);
        progress.step(r + 1);
    }
    ExcelSetVisible(true, excel);
}

void TForm27::FormClose() { Button2->setText(QStringLiteral("Excel")); }

} // namespace app
