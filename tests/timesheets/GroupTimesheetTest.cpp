// The timesheet by nomenclature group (GroupTimesheetWindow) in its two modes, opened from the work window's
// menu: sections per group with their pay under "ИТОГО:", the days of short months, the year
// chosen, and the export with its group and grand totals read back cell by cell.
#include "WorkTimesheetFixture.h"

#include "platform/grid/GroupGrid.h"
#include "reports/ReportStatementsReference.h"
#include "timesheets/GroupTimesheetWindow.h"

using namespace app;

namespace testing_support {
namespace {

// The statement of the timesheet by group as first written, with sub-selections of the month's
// works for every row, which the statement in use must equal row by row and column by column.
QStringList rowsByGroupAsWritten(const QString& k)
{
    // Day columns d1 to d31, each summing that day's hours and each ending in a comma, so the list
    // runs straight on into the rest of the select.
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("sum(h.d%1) as d%1,").arg(d);
    // k is written into the text as the kind's id. i_time and f_price sum the person's works of
    // that kind, night flag and group between the two dates. average_price divides pay by count
    // over all that person's works of the night flag in any group, and is 0 without works.
    // f_price_nom sums the group's pay over all workers. The named parameters are left for the
    // caller to bind.
    return QStringList{
               QStringLiteral("select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, "),
               QStringLiteral("case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
               QStringLiteral(
                   "(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.id_p=p.id and f.id_o=")
                   + k + QStringLiteral(" and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,"),
               QStringLiteral(
                   "(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.id_p=p.id and f.id_o=")
                   + k + QStringLiteral(" and f.i_night=h.i_night and f.id_nom=h.id_nom) f_price,"),
               QStringLiteral(
                   "(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
               QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and f.id_o=") + k
                   + QStringLiteral(" and f.i_night=h.i_night) average_price,"),
               QStringLiteral(
                   "(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where f3.d_date<:d_date7 and f3.d_date>=:d_date8 and f3.id_nom=h.id_nom and f3.id_o=")
                   + k + QStringLiteral(") f_price_nom,"),
           }
           + days
           + QStringList{
               QStringLiteral("p.id, h.i_type"),
               QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i"),
               QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=") + k
                   + QStringLiteral(" and h.id_nom=i.id"),
               QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption"),
               QStringLiteral("order by s_nom, fio"),
           };
}


class GroupTimesheetTest : public WorkTimesheetTest {
protected:
    GroupTimesheetWindow* form() { return desktop->window<GroupTimesheetWindow>(); }
    // Registers the handler, which picks the month and year and then runs inWindow, before
    // triggering the menu action of the given kind that opens the window; March 2024 unless told
    // otherwise.
    void open(HourlyWorkKind kind, const std::function<void()>& inWindow, int month = 3, int year = 2024)
    {
        inside([&](QDialog*) {
            choose(form()->monthBox, form()->yearList, month, year);
            inWindow();
        });
        (kind == HourlyWorkKind::Auxiliary ? desktop->window<WorkWindow>()->auxiliaryByGroupAction
                                           : desktop->window<WorkWindow>()->averagePieceworkByGroupAction)
            ->trigger();
    }
    // The grid as shown: "[group]", records "fio s_night | days | hours | pay | per hour", "ИТОГО: sum".
    QStringList shownRows()
    {
        // A header row comes out as [name], a footer as its fio and f_price columns (the "ИТОГО:"
        // line), and a record as fio, night, the days as day:hours, hours, pay and pay per hour.
        grid::GroupGrid* g = form()->groupGrid;
        grid::GroupModel& m = g->model();
        auto cell = [&](int r, const char* f) { return m.displayText(r, g->columnIndex(QString::fromLatin1(f))); };
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            switch (m.rowKind(r)) {
            case grid::GroupModel::RowKind::Header:
                out << u'[' + cell(r, "fio") + u']';
                break;
            case grid::GroupModel::RowKind::Footer:
                out << cell(r, "fio") + u' ' + cell(r, "f_price");
                break;
            case grid::GroupModel::RowKind::Record: {
                QStringList days;
                // Only days with something shown are listed: 8 hours on the 4th gives 4:8.
                for (int d = 1; d <= 31; ++d)
                    if (!m.displayText(r, g->columnIndex(QStringLiteral("d%1").arg(d))).isEmpty())
                        days << QStringLiteral("%1:%2").arg(d).arg(m.displayText(r, g->columnIndex(QStringLiteral("d%1").arg(d))));
                out << QStringLiteral("%1 %2 | %3 | %4 | %5 | %6")
                           .arg(cell(r, "fio"), cell(r, "s_night"), days.join(u' '), cell(r, "i_time"), cell(r, "f_price"),
                                cell(r, "average_price"));
            }
            }
        }
        return out;
    }
    // Expected numbers are written with a point and converted to the system's decimal separator,
    // which the grid shows.
    QString dec(const char* s) const { return QString::fromUtf8(s).replace(u'.', db::systemDecimalPoint()); }
};

TEST_F(GroupTimesheetTest, EachGroupHasItsSectionAndPay)
{
    QStringList aux, avg;
    QString auxCaption, avgCaption;
    open(HourlyWorkKind::Auxiliary, [&] {
        auxCaption = form()->windowTitle();
        aux = shownRows();
    });
    open(HourlyWorkKind::AveragePiecework, [&] {
        avgCaption = form()->windowTitle();
        avg = shownRows();
    });
    EXPECT_EQ(auxCaption, QStringLiteral("Табель по ном. гр. хоз. работы (31)"));
    EXPECT_EQ(avgCaption, QStringLiteral("Табель по ном. гр. ср. сдельная (31)"));
    // Антонов's day and night rows come in either order
    ASSERT_EQ(aux.size(), 9) << aux.join(u'\n').toStdString();
    // Rows 1 and 2 are sorted before the comparison because their order is not fixed.
    QStringList antonov = aux.mid(1, 2);
    antonov.sort();
    EXPECT_EQ(aux[0], QStringLiteral("[Корпуса]"));
    EXPECT_EQ(antonov, (QStringList{dec("Антонов дн. | 4:4 | 4 | 600.00 | 150.00"), dec("Антонов ноч. | 6:2 | 2 | 360.00 | 180.00")}));
    // The "Корпуса" total of 2160.00 is 600 + 360 + 1200, the pay of its three record rows;
    // "Крышки" totals 900 + 0.
    EXPECT_EQ(aux.mid(3), (QStringList{
                              // in "Корпуса" only his hours and pay there; per hour over both groups
                              dec("Борисов дн. | 4:8 | 8 | 1200.00 | 150.00"),
                              dec("ИТОГО: 2160.00"),
                              QStringLiteral("[Крышки]"),
                              dec("Борисов дн. | 5:6 | 6 | 900.00 | 150.00"),
                              dec("Волков дн. | 7:5 | 5 | 0.00 | 0.00"),
                              dec("ИТОГО: 900.00"),
                          }));
    // 1604 for 8 hours gives 200.50 per hour, and the total of 2004 is 1604 + 400.
    EXPECT_EQ(avg, (QStringList{QStringLiteral("[Корпуса]"), dec("Борисов дн. | 11:8 | 8 | 1604.00 | 200.50"),
                                dec("Егоров ноч. | 12:4 | 4 | 400.00 | 100.00"), dec("ИТОГО: 2004.00")}));
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(GroupTimesheetTest, RowsOfAGroupNoLongerInTheClassifierAreLeftOut)
{
    // Work is written in a group, the rows are rebuilt, and the group is then deleted from the
    // classifier: its 14:2 row must not show, and the grid keeps its 9 rows.
    const qint64 gone = plant.group(QStringLiteral("Старая"));
    plant.work(QDate(2024, 3, 14), v, 7777, gone, 2, 150);
    rebuildWorkRows(as(As::Admin), 3, 2024);
    exec(QStringLiteral("delete from cmn_classifier.item where id=%1").arg(gone));
    QStringList aux;
    open(HourlyWorkKind::Auxiliary, [&] { aux = shownRows(); });
    EXPECT_EQ(aux.filter(QStringLiteral("14:2")).size(), 0);
    EXPECT_EQ(aux.size(), 9);
}

TEST_F(GroupTimesheetTest, AnotherYearRefreshesAtOnceAndFebruaryHidesItsLastDays)
{
    // A timesheet row for March 2023 with 5 on day 1 in lids and no works, so the shown row has no
    // hours or pay and a per-hour figure of 0.
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, i_type, id_nom, d1) values(%1, 3, 2023, 7777, %2, 5)")
             .arg(b)
             .arg(lids));
    open(HourlyWorkKind::Auxiliary, [&] {
        grid::GroupGrid* g = form()->groupGrid;
        EXPECT_EQ(shownRows().size(), 9);
        // the year alone: the grid follows at once
        const int i = form()->yearList->findData(QVariant(qint64(2023)));
        form()->yearList->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, the signal of a user's choice, so it is emitted
        // by hand.
        emit form()->yearList->activated(i);
        EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("[Крышки]"), QStringLiteral("Борисов дн. | 1:5 |  |  | 0") + dec(".00"),
                                            QStringLiteral("ИТОГО: 0") + dec(".00")}));

        choose(form()->monthBox, form()->yearList, 2, 2023);
        const QColor background = g->palette().color(QPalette::Base);
        // February 2023 has 28 days: columns 29 to 31 stay visible, but their text takes the
        // background color and their titles turn grey, while day 28 keeps its normal colors.
        for (int d = 28; d <= 31; ++d) {
            const ui::GridColumn& c = g->column(g->columnIndex(QStringLiteral("d%1").arg(d)));
            EXPECT_FALSE(g->isColumnHidden(g->columnIndex(QStringLiteral("d%1").arg(d))));
            EXPECT_EQ(c.textColor == background, d > 28) << d;
            EXPECT_EQ(c.titleColor == QColor(192, 192, 192), d > 28) << d;
        }
        // 4 and 5 February 2023 are Saturday and Sunday
        EXPECT_EQ(g->column(g->columnIndex(QStringLiteral("d4"))).titleColor, QColor(255, 0, 0));
        // An ordinary weekday's title has no color set.
        EXPECT_FALSE(g->column(g->columnIndex(QStringLiteral("d6"))).titleColor.isValid());
        choose(form()->monthBox, form()->yearList, 3, 2024);
        // Back in March 2024, the 31st is a real day again, so its text no longer matches the
        // background.
        EXPECT_NE(g->column(g->columnIndex(QStringLiteral("d31"))).textColor, background);
    });
}

TEST_F(GroupTimesheetTest, ExportOfOneGroupCellByCell)
{
    QString caption;
    open(HourlyWorkKind::AveragePiecework, [&] {
        QTest::mouseClick(form()->exportButton, Qt::LeftButton);
        caption = form()->exportButton->text();
    });
    EXPECT_EQ(caption, QStringLiteral("Excel (3 из ...)"));
    XlsxReader x(exportedFile());
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    // An expected cell: its position, its text as stored, whether it is bold, and whether it is a
    // text cell; every cell that is not text must be a number.
    struct Expect {
        int col, row;
        const char* text;
        bool bold, asText;
    };
    // Column 1 holds titles and group names, 2 the name, 3 day or night, 4 to 34 days 1 to 31, and
    // 35 to 37 hours, pay and per hour; row 6 is the group total and row 7 the grand total.
    const Expect cells[] = {
        {1, 1, "Март 2024", true, true},   {1, 2, "СР. СДЕЛЬНАЯ", true, true}, {2, 2, "Фамилия И.О.", true, true},
        {4, 2, "1", true, false},          {34, 2, "31", true, false},         {35, 2, "Итого (ч.)", true, true},
        {36, 2, "Итого (р.)", true, true}, {37, 2, "Час (р.)", true, true},    {1, 3, "Корпуса", true, true},
        {2, 4, "Борисов", false, true},    {3, 4, "дн.", false, true},         {14, 4, "8", false, false},
        {35, 4, "8", false, false},        {36, 4, "1604", false, false},      {37, 4, "200.5", false, false},
        {2, 5, "Егоров", false, true},     {3, 5, "ноч.", false, true},        {15, 5, "4", false, false},
        {35, 5, "4", false, false},        {36, 5, "400", false, false},       {37, 5, "100", false, false},
        {2, 6, "ИТОГО:", true, true},      {36, 6, "2004", true, false},       {1, 7, "ИТОГО:", true, true},
        {36, 7, "2004", true, false},
    };
    for (const Expect& c : cells) {
        SCOPED_TRACE(QStringLiteral("column %1 row %2").arg(c.col).arg(c.row).toStdString());
        const XlsxCell* cell = x.cell(1, c.col, c.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text, QString::fromUtf8(c.text));
        EXPECT_EQ(cell->bold, c.bold);
        EXPECT_EQ(cell->textFormat, c.asText);
        EXPECT_EQ(cell->isNumber, !c.asText);
    }
    // nothing else: the day columns of the workers hold their hours alone
    EXPECT_EQ(x.cellCount(1), int(std::size(cells)) + 29);
    // Column 3 of the header row is left empty.
    EXPECT_EQ(x.cell(1, 3, 2), nullptr);
}

TEST_F(GroupTimesheetTest, ExportOfTwoGroupsTotalsEachAndAll)
{
    // In the two-group export, "Корпуса" starts at row 3 with its total at row 7, "Крышки" at row
    // 8 with its total at row 11, and the grand total of 3060 = 2160 + 900 at row 12, with nothing
    // after it.
    open(HourlyWorkKind::Auxiliary, [&] { QTest::mouseClick(form()->exportButton, Qt::LeftButton); });
    XlsxReader x(exportedFile());
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(text(x, 1, 2), QStringLiteral("ХОЗ. РАБОТЫ"));
    EXPECT_EQ(text(x, 1, 3), QStringLiteral("Корпуса"));
    EXPECT_TRUE(bold(x, 1, 3));
    EXPECT_EQ(text(x, 2, 6), QStringLiteral("Борисов"));
    EXPECT_EQ(text(x, 2, 7), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(number(x, 36, 7), 2160);
    // a later group's name is not bold
    EXPECT_EQ(text(x, 1, 8), QStringLiteral("Крышки"));
    EXPECT_FALSE(bold(x, 1, 8));
    EXPECT_EQ(text(x, 2, 9), QStringLiteral("Борисов"));
    EXPECT_EQ(text(x, 2, 10), QStringLiteral("Волков"));
    EXPECT_EQ(number(x, 36, 10), 0);
    EXPECT_EQ(number(x, 37, 10), 0);
    EXPECT_EQ(text(x, 2, 11), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(number(x, 36, 11), 900);
    EXPECT_EQ(text(x, 1, 12), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(number(x, 36, 12), 3060);
    EXPECT_EQ(x.cell(1, 2, 13), nullptr);
}

// Both kinds read as first written and as now, as the administrator: every column with its type and
// every row in its order, with namesakes in one group, a worker in two groups, day and night, a
// timesheet row without works (an average price of 0), works paid 0 and works of the months around.
TEST_F(GroupTimesheetTest, RowsAreTheStatementsAsFirstWritten)
{
    // A second worker with the same name in the same group: the statement groups by person id, so
    // the two stay separate rows.
    const qint64 namesake = plant.worker(QStringLiteral("Борисов"));
    for (int kind : {7777, 7778}) {
        plant.work(QDate(2024, 3, 13), namesake, kind, bodies, 3, 120);
        plant.work(QDate(2024, 3, 14), namesake, kind, lids, 2, 90, true);
        // Works on 29 February and 1 April fall outside March and must count in neither statement.
        plant.work(QDate(2024, 2, 29), b, kind, bodies, 7, 300);
        plant.work(QDate(2024, 4, 1), b, kind, lids, 7, 300);
    }
    rebuildWorkRows(as(As::Admin), 3, 2024);
    // A timesheet row in March without works, which gives an average price of 0.
    exec(QStringLiteral(
             "insert into accounts_dep.h_tabel(w_id, month, year, i_type, id_nom, i_night, d2) values(%1, 3, 2024, 7777, %2, 0, 1)")
             .arg(g)
             .arg(lids));
    for (HourlyWorkKind kind : {HourlyWorkKind::Auxiliary, HourlyWorkKind::AveragePiecework}) {
        // old puts the kind's id into its text, while now comes from sql::rowsByGroup for the
        // kind; both run for March on the administrator's connection.
        const reference::Result old = reference::run(as(As::Admin), forMarch(rowsByGroupAsWritten(QString::number(kindId(kind)))), {});
        const reference::Result now = reference::run(as(As::Admin), forMarch(sql::rowsByGroup(kind)), {});
        ASSERT_TRUE(old.error.isEmpty() && now.error.isEmpty()) << (old.error + now.error).toStdString();
        // Requiring at least 8 and 4 rows keeps two empty results from passing as equal.
        EXPECT_GE(now.rows.size(), kind == HourlyWorkKind::Auxiliary ? 8u : 4u);
        EXPECT_EQ(old.columns, now.columns);
        EXPECT_EQ(old.rows, now.rows) << "kind " << kindId(kind);
    }
}

} // namespace
} // namespace testing_support
