// The shared data module: its lists and timesheets as the windows read them, and its routines.
#include "desktop/Refusals.h"
#include "core/DataModule.h"
#include "platform/ui/Dialogs.h"
#include "support/Plant.h"
#include "support/TestDb.h"

using app::DataModule;
using testing_support::DbTest;
using testing_support::Plant;

namespace {

// Fixture: before each test the module's connection opens on the test database, and one group,
// item, kind and operation are made to record work against.
class DataModuleTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that conn is ready before the module's own connection
        // copies its connection string and opens.
        DbTest::SetUp();
        dm.connection.setConnectionString(conn.connectionString());
        dm.connection.open();
        // The plant writes through conn, not through dm.connection, so every query the module
        // opens reads rows written by another connection.
        group = plant.group(QStringLiteral("Корпуса"));
        item = plant.item(QStringLiteral("КС-12"), group, 2);
        kind = plant.kind(QStringLiteral("Сборка"));
        // The operation gets three norm prices; the operations list later shows the lowest of
        // them, 10.25.
        oper = plant.operation(item, kind, 0, {12.5, 10.25, 11});
    }
    // Reads one field from every row, from the first on, trimmed; the loop stops on eof or once
    // the current record number reaches the record count, whichever comes first.
    QStringList listed(db::Query& q, const char* field)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            // Trimmed because fixed-width text columns come back padded with blanks, as the kind
            // name of 128 characters in SchemaTest shows.
            out << q.fieldByName(QString::fromLatin1(field)).asString().trimmed();
            if (q.recNo() == q.recordCount()) break;
        }
        return out;
    }
    // The query is closed first so that the new parameters take effect when it opens again.
    void openShift(db::Query& q, const QDate& d)
    {
        q.close();
        // The day is passed as midnight of that date.
        q.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(d, QTime(0, 0)));
        // The shift lists keep rows whose mark differs from this one (ok<>:ok), so "ta" lets every
        // mark the tests use through, and a NULL mark never passes the comparison.
        q.paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
        q.open();
    }
    DataModule dm;
    Plant plant{conn};
    qint64 group = 0, item = 0, kind = 0, oper = 0;
    // The shared day, 2024-03-05, is the date the shift lists are opened on.
    const QDate day{2024, 3, 5};
};

TEST_F(DataModuleTest, ShiftListsFindWorkersByIdOrByCode)
{
    const qint64 a = plant.worker(QStringLiteral("Борисов"));
    const qint64 b = plant.worker(QStringLiteral("Алексеев"));
    // Worker a's code becomes 900, so the two records below reach the same person by different
    // numbers.
    plant.setWorkerCode(a, QStringLiteral("900")); // s_code differs from id
    plant.record(day, 1, a, oper, 10, 1, 10.25, 4); // by id
    plant.record(day, 1, 900, oper, 5, 0, 10.25, 3); // by the number in s_code
    // Алексеев sorts before Борисов, which fixes the order of the three rows expected.
    plant.record(day, 1, b, oper, 3, 0, 10.25, 1);
    openShift(dm.shift1Records, day);
    EXPECT_EQ(listed(dm.shift1Records, "fio"), (QStringList{"Алексеев", "Борисов", "Борисов"}));
    // the period reports find the worker only by s_code, the piece-work timesheets only by id
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(w_id::text, ',' order by w_id) from accounts_dep.smena, cmn_contractor.person "
                                        "where w_id=s_code::integer and person.id=%1")
                             .arg(a)),
              QStringLiteral("900"));
    // The join on the plain id finds only a's own id, while the join above finds only 900.
    EXPECT_EQ(
        scalarText(QStringLiteral("select string_agg(w_id::text, ',' order by w_id) from accounts_dep.smena s, cmn_contractor.person p "
                                  "where s.w_id=p.id and p.id=%1")
                       .arg(a)),
        QString::number(a));
}

TEST_F(DataModuleTest, ShiftListsShowEveryMarkButNull)
{
    const qint64 w = plant.worker(QStringLiteral("Иванов"));
    // One record for each mark and one with no mark, all of the same worker in shift 2.
    for (const char* ok : std::initializer_list<const char*>{"no", "ok", "да", nullptr}) plant.record(day, 2, w, oper, 1, 0, 10.25, 1, ok);
    openShift(dm.shift2Records, day);
    QStringList marks = listed(dm.shift2Records, "ok");
    // Sorted here because all four rows belong to one worker, so the list's own order does not fix
    // their order.
    marks.sort();
    EXPECT_EQ(marks, (QStringList{"no", "ok", "да"}));
    openShift(dm.shift1Records, day);
    EXPECT_EQ(dm.shift1Records.recordCount(), 0); // other shifts stay apart
}

TEST_F(DataModuleTest, ShiftListColumnsAndOrders)
{
    const qint64 w = plant.worker(QStringLiteral("Петров"));
    const qint64 item2 = plant.item(QStringLiteral("АБ-1"), group);
    const qint64 oper2 = plant.operation(item2, kind, 1, {3});
    for (int shift : {1, 3}) {
        // The same two records go into shift 1 and shift 3, so both lists have something to show.
        plant.record(day, shift, w, oper, 7, 2, 10.255, 6, "no", 9003);
        plant.record(day, shift, w, oper2, 4, 0, 3, 2);
    }
    openShift(dm.shift1Records, day);
    // One worker's rows come in item order, so АБ-1 comes before КС-12.
    EXPECT_EQ(listed(dm.shift1Records, "marka"), (QStringList{"АБ-1", "КС-12"})); // shift 1: by worker, item, ...
    dm.shift1Records.locate(QStringLiteral("marka"), QStringLiteral("КС-12"));
    // The 5 is the count of 7 less the 2 rejected.
    EXPECT_DOUBLE_EQ(dm.shift1Records.fieldByName(QStringLiteral("summa")).asFloat(), 51.28); // round(5 * 10.255, 2)
    EXPECT_EQ(dm.shift1Records.fieldByName(QStringLiteral("kol_vo")).kind(), db::FieldKind::Numeric);
    EXPECT_EQ(dm.shift1Records.fieldByName(QStringLiteral("nmn")).asString(), QStringLiteral("Готовая продукция"));
    EXPECT_EQ(dm.shift1Records.fieldByName(QStringLiteral("color")).asInteger(), 9003);
    EXPECT_EQ(dm.shift1Records.fieldByName(QStringLiteral("time")).asInteger(), 6);
    // The count of columns is pinned, so any change to the list's select list fails here.
    EXPECT_EQ(dm.shift1Records.fieldCount(), 25);
    openShift(dm.shift3Records, day);
    EXPECT_EQ(dm.shift3Records.recordCount(), 2);
    EXPECT_TRUE(dm.shift3Records.sql().endsWith(QStringLiteral("smena.smena=3 and smena.data=:data and ok<>:ok order by fio")));
}

TEST_F(DataModuleTest, ShiftTimesheetSumsTheMonthAndEarningsOfAllShifts)
{
    const qint64 w = plant.worker(QStringLiteral("Сидоров"));
    // (10 - 2) × 10 = 80.
    plant.record(QDate(2024, 3, 1), 1, w, oper, 10, 2, 10, 8); // 80
    plant.record(QDate(2024, 3, 2), 2, w, oper, 4, 0, 10, 4); // 40, another shift
    // A record dated 1 April is left out although date2 is 1 April, so the period ends before
    // date2.
    plant.record(QDate(2024, 4, 1), 1, w, oper, 100, 0, 10, 8); // next month: outside
    // Timesheet hours of 8 on day 1 and 4 on day 31 in shift 1.
    exec(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d1, d31) values(1, %1, 3, 2024, 8, 4)").arg(w));
    dm.shift1MonthRows.paramByName(QStringLiteral("mnth")).setAsInteger(3);
    dm.shift1MonthRows.paramByName(QStringLiteral("yea")).setAsInteger(2024);
    dm.shift1MonthRows.paramByName(QStringLiteral("date1")).setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime()));
    dm.shift1MonthRows.paramByName(QStringLiteral("date2")).setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime()));
    dm.shift1MonthRows.open();
    ASSERT_EQ(dm.shift1MonthRows.recordCount(), 1);
    // summ is 8 + 4, the timesheet's day cells.
    EXPECT_EQ(dm.shift1MonthRows.fieldByName(QStringLiteral("summ")).asInteger(), 12);
    // 80 + 40: earnings from both shifts in March, even in the shift 1 list.
    EXPECT_DOUBLE_EQ(dm.shift1MonthRows.fieldByName(QStringLiteral("cena_all")).asFloat(), 120);
    // 120 earned over 12 hours gives 10.
    EXPECT_DOUBLE_EQ(dm.shift1MonthRows.fieldByName(QStringLiteral("average_price")).asFloat(), 10);
    EXPECT_EQ(dm.shift1MonthRows.fieldByName(QStringLiteral("d31")).asInteger(), 4);
    // Day 31 appears three times as coalesce(d31,0) in the statement, so an empty cell counts as 0
    // wherever it is used.
    EXPECT_EQ(dm.shift1MonthRows.sql().count(QStringLiteral("coalesce(d31,0)")), 3);
}

TEST_F(DataModuleTest, OperationsListHasNormedOperationsWithLowestPrice)
{
    // An operation of another kind with no norm price at all.
    const qint64 unpriced = plant.operation(item, plant.kind(QStringLiteral("Резка")), 1, {});
    dm.operations.open();
    // The operations list holds the fixture's operation and the two reserved kinds 7777 and 7778.
    ASSERT_EQ(dm.operations.recordCount(), 3); // ours and the two reserved hourly ones
    ASSERT_TRUE(dm.operations.locate(QStringLiteral("id"), oper));
    EXPECT_EQ(dm.operations.fieldByName(QStringLiteral("norma")).asInteger(), 3);
    EXPECT_DOUBLE_EQ(dm.operations.fieldByName(QStringLiteral("cena")).asFloat(), 10.25);
    EXPECT_EQ(dm.operations.fieldByName(QStringLiteral("oper_vid")).asInteger(), kind);
    // Without a price the operation is not listed.
    EXPECT_FALSE(dm.operations.locate(QStringLiteral("id"), unpriced));
}

} // namespace
