// The timesheet by worker with earnings (EarningsTimesheetWindow) in its four modes, opened from the work window's
// menu: rows, totals and footer sums of a month worked out by hand, the days of short months and
// weekends, the rebuild of the rows of hourly works, the year list and the exports.
#include "WorkTimesheetFixture.h"

#include "core/HourlyWork.h"
#include "support/DayByDay.h"
#include "reports/ReportStatementsReference.h"
#include "timesheets/EarningsTimesheetWindow.h"

#include <QAction>

using namespace app;

namespace testing_support {
namespace {

// The statement of the timesheets by worker of one kind of hourly works as first written, with
// sub-selections of the month's works for every row, which the statement in use must equal.
QStringList hourlyByWorkerAsWritten(const QString& k)
{
    // Each day column is summed under its own name, with a comma after all but day 31 because the
    // next line opens with "from": day 1 gives "sum(h.d1) as d1," and day 31 gives "sum(h.d31) as
    // d31".
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("sum(h.d%1) as d%1").arg(d) + (d < 31 ? QStringLiteral(",") : QString());
    // k is pasted in as the kind, both as h.i_type and as f.id_o. Each of the three subqueries
    // takes its own pair of date parameters, with the upper bound exclusive. average_price is 0
    // when the summed count is 0, so a row without works never divides by zero.
    return QStringList{
               QStringLiteral(
                   "select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
               QStringLiteral(
                   "(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.id_p=p.id and f.id_o=")
                   + k + QStringLiteral(" and f.i_night=h.i_night) i_time,"),
               QStringLiteral(
                   "(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.id_p=p.id and f.id_o=")
                   + k + QStringLiteral(" and f.i_night=h.i_night) f_price,"),
               QStringLiteral(
                   "(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
               QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and f.id_o=") + k
                   + QStringLiteral(" and f.i_night=h.i_night) average_price,"),
           }
           + days
           + QStringList{
               QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
               QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=") + k,
               QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night"),
               QStringLiteral("order by fio"),
           };
}

// Opens the earnings timesheet in a chosen mode and month, and reads its grid and total labels
// back as plain text for comparison.
class PieceworkTimesheetTest : public WorkTimesheetTest {
protected:
    EarningsTimesheetWindow* form() { return desktop->window<EarningsTimesheetWindow>(); }
    // General breaks out of the switch and reaches the return after it, as does any value the
    // switch does not list.
    QAction* command(EarningsKind kind)
    {
        WorkWindow* w = desktop->window<WorkWindow>();
        switch (kind) {
        case EarningsKind::PieceWork:
            return w->pieceworkTimesheetAction;
        case EarningsKind::Auxiliary:
            return w->auxiliaryByWorkerAction;
        case EarningsKind::AveragePiecework:
            return w->averagePieceworkByWorkerAction;
        case EarningsKind::General:
            break;
        }
        return w->generalTimesheetAction;
    }
    // The menu command of the mode; `inWindow` runs inside the shown window, on March 2024.
    void open(EarningsKind kind, const std::function<void()>& inWindow, int month = 3, int year = 2024)
    {
        // The handler is registered before the trigger because the trigger itself shows the
        // window. Month and year are chosen before inWindow runs, so inWindow reads the chosen
        // month.
        inside([&](QDialog*) {
            choose(form()->monthBox, form()->yearList, month, year);
            inWindow();
        });
        command(kind)->trigger();
    }
    // Each row as "fio s_night | days with hours | hours | pay | per hour", sorted.
    QStringList rows()
    {
        ui::DataGrid* grid = form()->timesheetGrid;
        QStringList out;
        // Empty day cells are skipped, so only days with shown hours appear as "day:hours". A day
        // with 0 hours written still appears as "8:0".
        for (int r = 0; r < grid->model().rowCount(); ++r) {
            QStringList days;
            for (int d = 1; d <= 31; ++d) {
                const QString t = grid->model().displayText(r, grid->columnIndex(QStringLiteral("d%1").arg(d)));
                if (!t.isEmpty()) days << QStringLiteral("%1:%2").arg(d).arg(t);
            }
            // Cells are looked up by column name, so the grid's column order does not matter.
            auto cell = [&](const char* f) { return grid->model().displayText(r, grid->columnIndex(QString::fromLatin1(f))); };
            // The night text is read only while column 1 is shown. With it hidden the format gives
            // "Антонов | ...", and with it shown it gives "Антонов дн. | ...". A hidden per-hour
            // column reads "-".
            out << QStringLiteral("%1 %2| %3 | %4 | %5 | %6")
                       .arg(cell("fio"), form()->timesheetGrid->isColumnHidden(1) ? QString() : cell("s_night") + u' ', days.join(u' '),
                            cell("i_time"), cell("f_price"),
                            form()->timesheetGrid->isColumnHidden(grid->columnIndex(QStringLiteral("average_price")))
                                ? QStringLiteral("-")
                                : cell("average_price"));
        }
        // Sorting makes the comparison independent of the grid's row order.
        out.sort();
        return out;
    }
    QStringList totals()
    {
        // The labels in order are total, piece-work, auxiliary works and average piece-work.
        return {form()->totalValue->text(), form()->pieceworkValue->text(), form()->auxiliaryValue->text(),
                form()->averagePieceworkValue->text()};
    }
};

TEST_F(PieceworkTimesheetTest, EachModeShowsItsRowsAndTheMonthsTotals)
{
    struct Case {
        EarningsKind kind;
        const char* caption;
        QStringList rows;
    };
    const QString p = QString(db::systemDecimalPoint());
    // Expected text uses '.' and is turned into the system decimal point, so it matches the grid's
    // formatting on any locale.
    auto d = [&](const char* s) { return QString::fromUtf8(s).replace(u'.', p[0]); };
    // The per-hour figure is pay over hours, for example 116.50 / 12 = 9.708, shown as 9.71, and
    // 1604.00 / 8 = 200.50. Zero hours give 0.00. General rows are each worker's sums across
    // modes, for example Антонов 116.50 + 600.00 + 360.00 = 1076.50.
    const Case cases[] = {
        {EarningsKind::PieceWork,
         "Табель сделка (27)",
         {d("Антонов | 4:8 5:4 | 12 | 116.50 | 9.71"), d("Галкин | 8:0 | 0 | 50.00 | 0.00")}},
        {EarningsKind::Auxiliary,
         "Табель хоз. работы (27)",
         {d("Антонов дн. | 4:4 | 4 | 600.00 | 150.00"), d("Антонов ноч. | 6:2 | 2 | 360.00 | 180.00"),
          // two groups added together
          d("Борисов дн. | 4:8 5:6 | 14 | 2100.00 | 150.00"),
          // hours paid nothing
          d("Волков дн. | 7:5 | 5 | 0.00 | 0.00")}},
        {EarningsKind::AveragePiecework,
         "Табель ср. сдельная (27)",
         {d("Борисов дн. | 11:8 | 8 | 1604.00 | 200.50"), d("Егоров ноч. | 12:4 | 4 | 400.00 | 100.00")}},
        {EarningsKind::General,
         "Общий табель (27)",
         {d("Антонов | 4:12 5:4 6:2 | 18 | 1076.50 | -"), d("Борисов | 4:8 5:6 11:8 | 22 | 3704.00 | -"), d("Волков | 7:5 | 5 | 0.00 | -"),
          d("Галкин | 8:0 | 0 | 50.00 | -"), d("Егоров | 12:4 | 4 | 400.00 | -")}},
    };
    for (const Case& c : cases) {
        // Failures are labelled with the mode's number.
        SCOPED_TRACE(int(c.kind));
        QStringList shownRows, shownTotals;
        QString caption;
        open(c.kind, [&] {
            caption = form()->windowTitle();
            shownRows = rows();
            shownTotals = totals();
        });
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(shownRows, c.rows);
        EXPECT_EQ(shownTotals, (QStringList{d("5230.50"), d("166.50"), d("3060.00"), d("2004.00")}));
        // No message was recorded as shown while the mode was open.
        EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    }
    // both optional columns are back for the next opening
    EXPECT_FALSE(form()->timesheetGrid->isColumnHidden(1));
}

TEST_F(PieceworkTimesheetTest, AMonthWithoutHourlyWorksTotalsThePieceWorkAlone)
{
    // In April only a piece-work record exists, so its 30.00 is the whole total.
    plant.record(QDate(2024, 4, 2), 1, a, scalarInt(QStringLiteral("select min(o_id) from accounts_dep.smena")), 3, 0, 10, 2);
    // A shift row (smena 1) for April, which the auxiliary mode must not list.
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d2) values(%1, 4, 2024, 1, 2)").arg(a));
    QStringList shownTotals, shown14;
    open(
        EarningsKind::PieceWork, [&] { shownTotals = totals(); }, 4);
    open(
        EarningsKind::Auxiliary, [&] { shown14 = rows(); }, 4);
    const QString p = QString(db::systemDecimalPoint());
    // With no hourly works, the auxiliary and average piece-work labels are empty rather than
    // 0.00.
    EXPECT_EQ(shownTotals, (QStringList{QStringLiteral("30") + p + QStringLiteral("00"), QStringLiteral("30") + p + QStringLiteral("00"),
                                        QString(), QString()}));
    EXPECT_TRUE(shown14.isEmpty());
}

TEST_F(PieceworkTimesheetTest, TheMonthsTotalIsRoundedOnceAfterAdding)
{
    // April: piece-work 0.004 and an auxiliary work 0.004 — each 0.00 to the kopeck, together 0.01
    const qint64 op = scalarInt(QStringLiteral("select min(o_id) from accounts_dep.smena"));
    // 0.004 + 0.004 = 0.008 gives 0.01. Rounding each part first would have given 0.00 + 0.00.
    plant.record(QDate(2024, 4, 2), 1, a, op, 1, 0, 0.004, 1);
    plant.work(QDate(2024, 4, 3), a, 7777, bodies, 1, 0.004);
    QStringList shownTotals;
    open(
        EarningsKind::PieceWork, [&] { shownTotals = totals(); }, 4);
    const QString p = QString(db::systemDecimalPoint());
    // value() yields an empty string instead of failing if fewer labels were read.
    EXPECT_EQ(shownTotals.value(0), QStringLiteral("0") + p + QStringLiteral("01")) << "Итого:";
    EXPECT_EQ(shownTotals.value(1), QStringLiteral("0") + p + QStringLiteral("00")) << "Сделка:";
    EXPECT_EQ(shownTotals.value(2), QStringLiteral("0") + p + QStringLiteral("00")) << "Хоз. работы:";
}

TEST_F(PieceworkTimesheetTest, DaysPastTheMonthsEndAreHiddenAndWeekendsRed)
{
    struct Case {
        int month, year;
        int lastDay;
    };
    // February 2024 is a leap month, so there d29 stays shown while d30 and d31 are hidden.
    const Case cases[] = {{2, 2023, 28}, {2, 2024, 29}, {4, 2024, 30}, {3, 2024, 31}};
    // A January 2023 row, so that 2023 is offered in the year list, which holds only years of
    // timesheet rows and the current year.
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values(%1, 1, 2023, 1, 8)").arg(a));
    open(EarningsKind::PieceWork, [&] {
        ui::DataGrid* grid = form()->timesheetGrid;
        for (const Case& c : cases) {
            // The label is month * 10000 + year, for example 2 * 10000 + 2024 = 22024.
            SCOPED_TRACE(c.month * 10000 + c.year);
            choose(form()->monthBox, form()->yearList, c.month, c.year);
            // Only days 28 to 31 can fall past a month's end. Each is hidden exactly when it is
            // past lastDay.
            for (int d = 28; d <= 31; ++d)
                EXPECT_EQ(grid->isColumnHidden(grid->columnIndex(QStringLiteral("d%1").arg(d))), d > c.lastDay) << d;
        }
        // March 2024: the 2nd and 3rd are Saturday and Sunday, the 4th a Monday
        const ui::GridColumn& sat = grid->column(grid->columnIndex(QStringLiteral("d2")));
        const ui::GridColumn& mon = grid->column(grid->columnIndex(QStringLiteral("d4")));
        EXPECT_EQ(sat.textColor, QColor(255, 0, 0));
        EXPECT_EQ(sat.titleColor, QColor(255, 0, 0));
        EXPECT_FALSE(mon.textColor.isValid());
        // 8 March 2024, a Friday, is a holiday of the production calendar
        EXPECT_EQ(grid->column(grid->columnIndex(QStringLiteral("d8"))).textColor, QColor(255, 0, 0));
        EXPECT_EQ(form()->normLabel->text(), QStringLiteral("Норма: 20 дн., 159 ч"));
        // Besides the column colour, the model itself reports red text for a weekend cell of row
        // 0.
        EXPECT_EQ(grid->model().data(grid->model().index(0, grid->columnIndex(QStringLiteral("d3"))), Qt::ForegroundRole).value<QColor>(),
                  QColor(255, 0, 0));
    });
}

// The rows as the rebuild leaves them, in a comparable text.
QString workRowsOf(DbTest* t, const std::function<QString(const QString&)>& text, int month, int year)
{
    // A null day reads as '-', so it stays distinct from a written 0.
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("coalesce(d%1::text, '-')").arg(d);
    // Rows are joined with newlines in text order, so the result does not depend on storage order.
    // A month without rows gives ''.
    return text(
        QStringLiteral(
            "select coalesce(string_agg(r, E'\\n' order by r), '') from (select concat_ws(' ', w_id, i_type, i_night, id_nom, smena, ")
        + days.join(u',') + QStringLiteral(") r from accounts_dep.h_tabel where month=%1 and year=%2) x").arg(month).arg(year));
}

TEST_F(PieceworkTimesheetTest, RebuildWritesTheRowsTheDayLoopWroteAndLeavesShiftRows)
{
    auto text = [this](const QString& sql) { return scalarText(sql); };
    // a stale row of the month (whoever wrote it) goes; another month's row and the shift rows stay
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, i_type, id_nom, d9) values(%1, 3, 2024, 7777, %2, 99)")
             .arg(v)
             .arg(bodies));
    // A February row, which must be unchanged after the March rebuild.
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, i_type, id_nom, d9) values(%1, 2, 2024, 7777, %2, 99)")
             .arg(v)
             .arg(bodies));
    // two works of one worker, kind, flag and group on one day add up
    plant.work(QDate(2024, 3, 4), a, 7777, bodies, 3, 150);
    // A work on the month's last day, at the edge of the month's range.
    plant.work(QDate(2024, 3, 31), a, 7777, bodies, 1, 150);
    const QString february = workRowsOf(this, text, 2, 2024);

    // the old day loop, on the test's own connection, as the oracle
    rebuildWorkRowsDayByDay(conn, 3, 2024);
    // The month as the oracle left it. The window's rebuild must leave the same text.
    const QString byDays = workRowsOf(this, text, 3, 2024);

    open(EarningsKind::Auxiliary, [&] { QTest::mouseClick(form()->rebuildButton, Qt::LeftButton); });
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(workRowsOf(this, text, 3, 2024), byDays);
    EXPECT_EQ(workRowsOf(this, text, 2, 2024), february);
    // Three shift rows survive the rebuild, and the hourly works make seven rows.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where month=3 and year=2024 and smena>0")), 3);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where month=3 and year=2024 and smena=0")), 7);
    EXPECT_EQ(
        scalarInt(QStringLiteral("select d4 from accounts_dep.h_tabel where w_id=%1 and i_type=7777 and i_night=0 and month=3").arg(a)), 7);
    // The stale March row with d9 = 99 is gone.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d9=99 and month=3")), 0);
}

TEST_F(PieceworkTimesheetTest, RebuildWaitsForTheMonthsLockAndFailsWhole)
{
    const QString before = workRowsOf(
        this, [this](const QString& s) { return scalarText(s); }, 3, 2024);
    // Added before the lock. A rebuild that had written anything would make March differ from
    // `before`.
    plant.work(QDate(2024, 3, 20), a, 7777, lids, 3, 150);
    // another workstation is saving an hourly work of March: it holds the month till it commits
    db::Connection& other = as(As::Foreman);
    // The transaction stays open until the test ends, so the saved work keeps the month locked
    // throughout.
    db::Transaction writing(other);
    WorkEntry w;
    w.worker = a;
    w.group = lids;
    w.hours = 2;
    w.date = QDate(2024, 3, 20);
    ASSERT_TRUE(saveWork(other, w).saved);
    // The program's connection gives up on a lock after 300 ms instead of waiting for the other
    // transaction.
    desktop->dm().connection.execute(QStringLiteral("set lock_timeout = '300ms'"));

    open(EarningsKind::Auxiliary, [&] { QTest::mouseClick(form()->rebuildButton, Qt::LeftButton); });
    // The failed rebuild shows exactly one message, captioned "Ошибка".
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
    // nothing of the rebuild stayed: the month is as it was
    EXPECT_EQ(workRowsOf(
                  this, [this](const QString& s) { return scalarText(s); }, 3, 2024),
              before);
}

TEST_F(PieceworkTimesheetTest, TodaysYearIsOfferedAndRebuiltFromItsFirstDay)
{
    const QDate today = QDate::currentDate();
    // This year's and later rows are removed, so the window has nothing to show before the
    // rebuild.
    exec(QStringLiteral("delete from accounts_dep.h_tabel where year >= %1").arg(today.year()));
    plant.work(today, b, 7777, lids, 7, 150);
    QString shownYear;
    QStringList before, after;
    inside([&](QDialog*) {
        shownYear = form()->yearList->shownText();
        before = rows();
        QTest::mouseClick(form()->rebuildButton, Qt::LeftButton);
        after = rows();
    });
    // Triggered directly, without open(), so no month or year is chosen and the window's own
    // defaults are what get checked.
    desktop->window<WorkWindow>()->auxiliaryByWorkerAction->trigger();
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(shownYear, QString::number(today.year()));
    EXPECT_TRUE(before.isEmpty());
    ASSERT_EQ(after.size(), 1);
    // The work's 7 hours appear on today's day of the month.
    EXPECT_TRUE(after[0].startsWith(QStringLiteral("Борисов дн. | %1:7 | 7 |").arg(today.day()))) << after[0].toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where year=%1 and month=%2 and smena=0")
                            .arg(today.year())
                            .arg(today.month())),
              1);
}

TEST_F(PieceworkTimesheetTest, RebuildTakesTheChosenYear)
{
    // All hourly rows are removed. They come back only if the rebuild runs for the chosen March
    // 2024.
    exec(QStringLiteral("delete from accounts_dep.h_tabel where smena=0"));
    // The rebuild runs from the average piece-work mode, yet seven rows come back, the same count
    // as from the auxiliary rebuild above.
    open(EarningsKind::AveragePiecework, [&] { QTest::mouseClick(form()->rebuildButton, Qt::LeftButton); });
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where smena=0 and month=3 and year=2024")), 7);
}

TEST_F(PieceworkTimesheetTest, ExportWritesTheModesLayout)
{
    struct Case {
        EarningsKind kind;
        const char* row3; // columns 1, 2
        bool perHour;
    };
    // Only the auxiliary mode fills column 2 with the night text.
    const Case cases[] = {{EarningsKind::PieceWork, "Антонов|", true},
                          {EarningsKind::Auxiliary, "Антонов|дн.", true},
                          {EarningsKind::General, "Антонов|", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        opened.clear();
        QString caption;
        open(c.kind, [&] {
            // The current row is moved, and it must be the same after the export.
            if (c.kind == EarningsKind::Auxiliary) form()->shownRows->setRecNo(3);
            QTest::mouseClick(form()->exportButton, Qt::LeftButton);
            // The caption is read while the window is open. It counts exported rows of all rows.
            caption = form()->exportButton->text();
            if (c.kind == EarningsKind::Auxiliary) {
                EXPECT_EQ(form()->shownRows->recNo(), 3);
            }
        });
        EXPECT_EQ(form()->exportButton->text(), QStringLiteral("Excel")); // back when the window closed
        XlsxReader x(exportedFile());
        ASSERT_TRUE(x.ok()) << x.error().toStdString();
        // The row counts per mode match the first test: 2 piece-work rows, 4 auxiliary rows and 5
        // general rows.
        const int n = c.kind == EarningsKind::PieceWork ? 2 : c.kind == EarningsKind::Auxiliary ? 4 : 5;
        EXPECT_EQ(caption, QStringLiteral("Excel (%1 из %1)").arg(n));
        EXPECT_EQ(text(x, 1, 1), QStringLiteral("Март 2024"));
        EXPECT_TRUE(bold(x, 1, 1));
        EXPECT_TRUE(x.cell(1, 1, 1)->textFormat);
        EXPECT_EQ(text(x, 1, 2), QStringLiteral("Фамилия И.О."));
        EXPECT_EQ(x.cell(1, 2, 2), nullptr);
        // The text and number helpers take column, then row. Day d sits in column d + 2, so days 1
        // to 31 fill columns 3 to 33.
        EXPECT_EQ(number(x, 3, 2), 1);
        EXPECT_EQ(number(x, 33, 2), 31);
        EXPECT_FALSE(x.cell(1, 3, 2)->textFormat);
        EXPECT_EQ(text(x, 34, 2), QStringLiteral("Итого (ч.)"));
        EXPECT_EQ(text(x, 35, 2), QStringLiteral("Итого (р.)"));
        // The per-hour heading is blank in the general layout.
        EXPECT_EQ(text(x, 36, 2), c.perHour ? QStringLiteral("Час (р.)") : QString());
        EXPECT_EQ(text(x, 1, 3) + u'|' + text(x, 2, 3), QString::fromUtf8(c.row3));
        EXPECT_FALSE(bold(x, 1, 3));
        // Data starts at row 3, so the row after the last one is n + 3 and is empty.
        EXPECT_EQ(x.cell(1, 1, n + 3), nullptr);
    }
    // the piece-work rows cell by cell: Антонов, then Галкин
    opened.clear();
    open(EarningsKind::PieceWork, [&] { QTest::mouseClick(form()->exportButton, Qt::LeftButton); });
    XlsxReader x(exportedFile());
    // Day 4 is in column 4 + 2 = 6.
    EXPECT_EQ(number(x, 6, 3), 8); // day 4
    EXPECT_EQ(number(x, 7, 3), 4); // day 5
    EXPECT_EQ(x.cell(1, 5, 3), nullptr); // no hours on day 3: blank
    EXPECT_EQ(number(x, 34, 3), 12);
    EXPECT_EQ(number(x, 35, 3), 116.5);
    EXPECT_EQ(number(x, 36, 3), 9.71);
    EXPECT_EQ(text(x, 1, 4), QStringLiteral("Галкин"));
    // A written 0 is exported as the number 0, unlike day 3, which has no value and stays blank.
    EXPECT_EQ(number(x, 10, 4), 0); // day 8: 0 hours written
    EXPECT_EQ(number(x, 36, 4), 0);
}

// The years both timesheets offer, found by leaps along the index, are those the statement as it
// was written gives (every row read): this year always, each year of the rows once, in order.
// The timesheets of both kinds of hourly works by worker read as first written and as now, as the
// administrator: every column with its type, every row (namesakes in either order, as "order by fio"
// leaves them), with day and night, a timesheet row without works (an average price of 0), works paid
// 0 and works of the months around.
TEST_F(PieceworkTimesheetTest, HourlyRowsAreTheStatementsAsFirstWritten)
{
    const qint64 namesake = plant.worker(QStringLiteral("Борисов"));
    // Both kinds get day and night works of the namesake, plus works of February 29 and April 1
    // that March must not count.
    for (int kind : {7777, 7778}) {
        plant.work(QDate(2024, 3, 13), namesake, kind, bodies, 3, 120);
        plant.work(QDate(2024, 3, 14), namesake, kind, lids, 2, 90, true);
        plant.work(QDate(2024, 2, 29), b, kind, bodies, 7, 300);
        plant.work(QDate(2024, 4, 1), b, kind, lids, 7, 300);
    }
    rebuildWorkRows(as(As::Admin), 3, 2024);
    // A kind-7777 row for g without works, whose average price must come out as 0.
    exec(QStringLiteral(
             "insert into accounts_dep.h_tabel(w_id, month, year, i_type, id_nom, i_night, d2) values(%1, 3, 2024, 7777, %2, 0, 1)")
             .arg(g)
             .arg(lids));
    for (const auto& [kind, now] : {std::pair{7777, sql::auxiliaryRows}, std::pair{7778, sql::averagePieceworkRows}}) {
        // Here a and b are results of the two statements, shadowing the worker ids used above.
        const reference::Result a = reference::run(as(As::Admin), forMarch(hourlyByWorkerAsWritten(QString::number(kind))), {});
        const reference::Result b = reference::run(as(As::Admin), forMarch(now), {});
        // At least four rows, so two empty results cannot pass as equal.
        EXPECT_GE(b.rows.size(), 4u);
        EXPECT_EQ(reference::difference(a, b, 1), QString()) << "kind " << kind;
    }
}

class TimesheetYearsTest : public DbTest {
protected:
    QStringList years(const QString& statement)
    {
        db::Query q(&conn);
        q.setSql(statement);
        // The current year is fixed at 2026, so the expected lists do not depend on today's date.
        q.paramByName(QStringLiteral("this_year")).setAsInteger(2026);
        q.open();
        QStringList out;
        // A null year is read as "null" so that it can be compared as text.
        for (q.first(); !q.eof(); q.next()) out << (q.field(0).isNull() ? QStringLiteral("null") : q.field(0).asString());
        return out;
    }
};

TEST_F(TimesheetYearsTest, AsTheStatementThatReadsEveryRow)
{
    // union drops duplicate years, so a year of many rows, or one equal to this_year, appears
    // once.
    const QString asWritten = QStringLiteral("select ht.year from accounts_dep.h_tabel ht union select :this_year order by year");
    const struct {
        const char* rows; // years of the timesheet rows added before the case
        const char* expected;
    } cases[] = {
        {"", "2026"},
        {"2026", "2026"},
        {"2015, 2019, 2019, 2024", "2015 2019 2024 2026"},
        {"2030", "2015 2019 2024 2026 2030"},
        {"null", "2015 2019 2024 2026 2030 null"},
    };
    for (const auto& c : cases) {
        // An empty row list yields no parts, so the first case inserts nothing and leaves only
        // 2026.
        for (const QString& y : QString::fromLatin1(c.rows).split(QStringLiteral(", "), Qt::SkipEmptyParts))
            exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena) values (1, 5, %1, 1)").arg(y));
        EXPECT_EQ(years(sql::years).join(u' '), QString::fromLatin1(c.expected)) << c.rows;
        // The statement in use must give, case by case, exactly what the statement as written
        // gives.
        EXPECT_EQ(years(sql::years), years(asWritten)) << c.rows;
    }
}

} // namespace
} // namespace testing_support
