// The client cursor over a real server: types, positions, filters, sorting, table mode, errors.
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/TestDb.h"

#include <QSignalSpy>

using namespace db;
using testing_support::DbTest;

namespace {

// Each test starts from a fresh five-row probe table. Row 3 holds nulls in price, f, d and ts. The
// rows mix letter case, a doubled apostrophe and blank-padded char(12) values so that matching
// rules show. The query is ordered by id, so record numbers equal ids until rows are changed.
class QueryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // One exec call runs both the create and the insert. Inside a literal a doubled apostrophe
        // stands for one apostrophe.
        exec(QStringLiteral("create table accounts_dep.probe(id serial primary key, fio varchar(254), vid char(12), n integer,"
                            " price numeric(10,4), f double precision, d date, ts timestamp, flag integer);"
                            "insert into accounts_dep.probe(fio, vid, n, price, f, d, ts, flag) values"
                            " ('Иванов Иван', 'Сборка', 15, 12.3457, 1.5, '2024-03-01', '2024-03-01 08:30:00', 0),"
                            " ('Ивашов Пётр', 'Покраска', 7, 2, 2.25, '2024-02-29', '2024-02-29 23:59:59', 1),"
                            " ('Петров Олег', 'Резка', 15, null, null, null, null, 0),"
                            " ('Д''Артаньян Шарль', 'Сварка', 3, 0.5, 0, '2023-12-31', null, 1),"
                            " ('иВАНОВА Анна', 'сборка', 120, 10, 10, '2024-01-15', null, 0)"));
        q.setConnection(&conn);
        q.setSql(QStringLiteral("select * from accounts_dep.probe order by id"));
    }
    // column reads the shown text of one field over the records the query currently exposes, which
    // under a filter are only the matching ones. The text is trimmed because char(12) pads with
    // blanks.
    QStringList column(const char* field)
    {
        QStringList out;
        for (int i = 0; i < q.recordCount(); ++i) out << q.text(i, q.fieldIndex(QString::fromLatin1(field))).trimmed();
        return out;
    }
    Query q;
};

TEST_F(QueryTest, TypedFieldsAndNulls)
{
    q.open();
    ASSERT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("FIO")).asString(), QStringLiteral("Иванов Иван")); // any letter case
    EXPECT_EQ(q.fieldByName(QStringLiteral("vid")).asString(), QStringLiteral("Сборка      ")); // fixed text keeps its blanks
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 15);
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).kind(), FieldKind::Integer);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("price")).asFloat(), 12.3457);
    EXPECT_EQ(q.fieldByName(QStringLiteral("price")).kind(), FieldKind::Numeric);
    EXPECT_EQ(q.fieldByName(QStringLiteral("d")).asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ts")).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("d")).asString(), QStringLiteral("01.03.2024"));
    // Record numbers start at 1, so record 3 is the row whose price, f, d and ts are null.
    q.setRecNo(3);
    for (const char* f : {"price", "f", "d", "ts"}) {
        EXPECT_TRUE(q.fieldByName(QString::fromLatin1(f)).isNull()) << f;
        EXPECT_FALSE(q.fieldByName(QString::fromLatin1(f)).value().isValid()) << f;
    }
    // A null field reads as 0 and as an empty string instead of throwing.
    EXPECT_EQ(q.fieldByName(QStringLiteral("price")).asFloat(), 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("price")).asString(), QString());
    EXPECT_THROW(q.fieldByName(QStringLiteral("nope")), DbError);
}

// Record numbers are 1-based. prior on the first record only raises bof, and next past the last
// only raises eof, so the position never leaves the data. setRecNo clamps to the last record. A
// closed query reports -1 and throws on field access. An empty result sets bof and eof together,
// reports -1 and reads fields as null.
TEST_F(QueryTest, NavigationAndRecordNumbers)
{
    q.open();
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_FALSE(q.bof());
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    int seen = 0;
    for (q.first(); !q.eof(); q.next()) ++seen;
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(q.recNo(), 5); // eof stays on the last record
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("fio")).asString(), QStringLiteral("Ивашов Пётр"));
    q.setRecNo(99); // beyond the end: the last record
    EXPECT_EQ(q.recNo(), 5);
    q.close();
    EXPECT_THROW(q.fieldByName(QStringLiteral("fio")), DbError);
    EXPECT_EQ(q.recNo(), -1);

    q.setSql(QStringLiteral("select * from accounts_dep.probe where false"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof() && q.bof());
    EXPECT_EQ(q.recNo(), -1);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("fio")).isNull());
}

// The filter language has like with % wildcards that ignore letter case, '' for an apostrophe, =,
// <> and >, and and/or with parentheses. Char values are compared without their trailing blanks,
// and a null never satisfies a comparison. recordCount counts only the matching records.
TEST_F(QueryTest, FilterFormsOfTheLists)
{
    q.open();
    q.setFiltered(true);
    struct Case {
        const char* filter;
        QStringList fio;
    };
    const Case cases[] = {
        {"fio like 'Ив%'", {"Иванов Иван", "Ивашов Пётр", "иВАНОВА Анна"}}, // letter case ignored
        {"fio like 'ива%'", {"Иванов Иван", "Ивашов Пётр", "иВАНОВА Анна"}},
        {"fio like '%ов%'", {"Иванов Иван", "Ивашов Пётр", "Петров Олег", "иВАНОВА Анна"}},
        {"fio like 'Д''Арт%'", {"Д'Артаньян Шарль"}}, // apostrophe written ''
        {"fio like '''%'", {}},
        {"n=15", {"Иванов Иван", "Петров Олег"}},
        {"flag=0", {"Иванов Иван", "Петров Олег", "иВАНОВА Анна"}},
        {"n=15 and flag=0", {"Иванов Иван", "Петров Олег"}},
        {"n=3 or n=7", {"Ивашов Пётр", "Д'Артаньян Шарль"}},
        {"(n=3 or n=7) and flag=1", {"Ивашов Пётр", "Д'Артаньян Шарль"}},
        {"vid='сборка'", {"Иванов Иван", "иВАНОВА Анна"}}, // fixed text, blanks ignored
        {"price>1", {"Иванов Иван", "Ивашов Пётр", "иВАНОВА Анна"}}, // nulls never match
        {"n<>15", {"Ивашов Пётр", "Д'Артаньян Шарль", "иВАНОВА Анна"}},
    };
    for (const Case& c : cases) {
        q.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(column("fio"), c.fio) << c.filter;
        EXPECT_EQ(q.recordCount(), c.fio.size()) << c.filter;
    }
    // Setting a filter moves to its first record, and later positions are numbered within the
    // filtered set.
    q.setFilter(QStringLiteral("fio like 'Ив%'"));
    EXPECT_EQ(q.recNo(), 1);
    q.last();
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("fio")).asString(), QStringLiteral("иВАНОВА Анна"));
    EXPECT_TRUE(q.locate(QStringLiteral("fio"), QStringLiteral("Ивашов Пётр")));
    EXPECT_EQ(q.recNo(), 2); // positions count within the filter
    // locate searches only records that pass the filter, so a row outside it is not found even
    // though it exists.
    EXPECT_FALSE(q.locate(QStringLiteral("fio"), QStringLiteral("Петров Олег")));
    q.setFiltered(false);
    EXPECT_EQ(q.recordCount(), 5);
}

// Three kinds of bad text are tried: an unterminated quote, an unknown field and an unknown
// operator. Each throws DbError and leaves the previous filter in force. reopen applies that
// filter again to the fresh rows.
TEST_F(QueryTest, BadFilterTextsFailCleanly)
{
    q.open();
    q.setFiltered(true);
    q.setFilter(QStringLiteral("n=15"));
    for (const char* f : {"fio like 'Ив", "nosuch=1", "fio ~ 1"}) EXPECT_THROW(q.setFilter(QString::fromUtf8(f)), DbError) << f;
    EXPECT_EQ(q.filter(), QStringLiteral("n=15")); // the last good filter stays
    EXPECT_EQ(q.recordCount(), 2);
    q.reopen();
    EXPECT_EQ(q.recordCount(), 2);
}

// locate matches exactly by default, except that trailing char blanks are ignored. A third
// argument of true ignores letter case. An integer field can be searched with a number or with its
// text.
TEST_F(QueryTest, LocateAndSort)
{
    q.open();
    EXPECT_TRUE(q.locate(QStringLiteral("vid"), QStringLiteral("Резка"))); // trailing blanks ignored
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_FALSE(q.locate(QStringLiteral("fio"), QStringLiteral("ИВАНОВ ИВАН")));
    EXPECT_TRUE(q.locate(QStringLiteral("fio"), QStringLiteral("ИВАНОВ ИВАН"), true));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_TRUE(q.locate(QStringLiteral("n"), 120));
    EXPECT_EQ(q.recNo(), 5);
    EXPECT_TRUE(q.locate(QStringLiteral("n"), QStringLiteral("7")));
    EXPECT_EQ(q.recNo(), 2);

    // setSort takes a comma list with ASC or DESC. The two rows with n=15 are put in order by id.
    q.setSort(QStringLiteral("n DESC, id ASC"));
    EXPECT_EQ(column("n"), (QStringList{"120", "15", "15", "7", "3"}));
    EXPECT_EQ(column("id"), (QStringList{"5", "1", "3", "2", "4"}));
    q.setSort(QStringLiteral("id ASC"));
    EXPECT_EQ(column("id"), (QStringList{"1", "2", "3", "4", "5"}));
}

// paramByName ignores letter case (D2 finds :d2), and ':d1' inside quotes is text, not a
// parameter. The first run keeps d in [2024-01-01, 2024-03-01) with n>=5, which leaves the rows
// dated 29.02 and 15.01. Their prices sum to 2+10=12.
TEST_F(QueryTest, ParametersBoundByNameWithTheirTypes)
{
    q.setSql(QStringLiteral("select count(*)::integer as cnt, :t::text as t, sum(price)::numeric as s from accounts_dep.probe\n"
                            "where d >= :d1 and d < :d2 and fio <> ':d1' and n >= :n"));
    q.paramByName(QStringLiteral("d1")).setAsDate(QDate(2024, 1, 1));
    q.paramByName(QStringLiteral("D2")).setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    q.paramByName(QStringLiteral("n")).setAsInteger(5);
    q.paramByName(QStringLiteral("t")).setAsString(QStringLiteral("Д'Артаньян"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("cnt")).asInteger(), 2); // 29.02 and 15.01; 01.03 excluded
    EXPECT_EQ(q.fieldByName(QStringLiteral("t")).asString(), QStringLiteral("Д'Артаньян"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("s")).asFloat(), 12);
    // a date handed over as text is read day first
    q.paramByName(QStringLiteral("d1")).setAsString(QStringLiteral("01.3.2024"));
    q.paramByName(QStringLiteral("d2")).setAsString(QStringLiteral("02.03.2024"));
    // Text dates are read day first, giving [2024-03-01, 2024-03-02) with n>=0, which leaves only
    // the row dated 01.03.2024.
    q.paramByName(QStringLiteral("n")).setAsInteger(0);
    q.reopen();
    EXPECT_EQ(q.fieldByName(QStringLiteral("cnt")).asInteger(), 1);
    EXPECT_THROW(q.paramByName(QStringLiteral("missing")), DbError);
}

TEST_F(QueryTest, DayFirstDateLiteralsOnEverySession)
{
    // a database whose default reads month first
    exec(QStringLiteral("ALTER DATABASE %1 SET datestyle TO 'ISO, MDY'").arg(database->name()));
    // A new connection is needed because ALTER DATABASE changes only sessions opened after it.
    // Under MDY, '05.04.2024' would be 4 May, so reading 5 April proves the connection sets day
    // first for itself.
    Connection fresh;
    fresh.setConnectionString(conn.connectionString());
    fresh.open(); // the connection sets its own style
    Query d(&fresh);
    d.setSql(QStringLiteral("select '01.3.2024'::date as a, '05.04.2024'::date as b, to_date('07.03.2024', 'DD.MM.YYYY') as c"));
    d.open();
    EXPECT_EQ(d.fieldByName(QStringLiteral("a")).asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(d.fieldByName(QStringLiteral("b")).asDate(), QDate(2024, 4, 5));
    EXPECT_EQ(d.fieldByName(QStringLiteral("c")).asDate(), QDate(2024, 3, 7));
}

TEST_F(QueryTest, TableModeAppendEditPostRemove)
{
    // Only with an update table does the query accept append, edit, post and remove.
    q.setUpdateTable(QStringLiteral("accounts_dep.probe"));
    q.open();
    QSignalSpy resets(&q, &Query::reset);
    q.append();
    q.fieldByName(QStringLiteral("fio")).setAsString(QStringLiteral("Новиков Д'Ан"));
    q.fieldByName(QStringLiteral("price")).setAsFloat(3.25);
    q.fieldByName(QStringLiteral("d")).setValue(QDate(2024, 5, 6));
    // post inserts the row and reads it back, so id comes from the serial column: 6, after the
    // five seeded rows.
    q.post();
    EXPECT_EQ(q.recordCount(), 6);
    EXPECT_EQ(q.recNo(), 6);
    const qint64 id = q.fieldByName(QStringLiteral("id")).asInteger();
    EXPECT_EQ(id, 6); // the key the database gave
    EXPECT_EQ(scalarText(QStringLiteral("select fio||'|'||price||'|'||d from accounts_dep.probe where id=6")),
              QStringLiteral("Новиков Д'Ан|3.2500|2024-05-06"));
    EXPECT_GE(resets.count(), 1);

    q.setRecNo(2);
    q.edit();
    q.fieldByName(QStringLiteral("vid")).setAsString(QStringLiteral("Лак"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("vid")).asString(), QStringLiteral("Лак"));
    // After post the row is read back from the table, so the value comes back padded to char(12)
    // instead of as it was typed.
    q.post();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("vid")).asString(), QStringLiteral("Лак         ")); // read back from the table
    EXPECT_EQ(scalarText(QStringLiteral("select vid from accounts_dep.probe where id=2")).trimmed(), QStringLiteral("Лак"));

    q.setRecNo(1);
    // After remove the count drops and the position stays at 1, which now holds the row that was
    // second.
    q.remove();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.probe where id=1")), 0);

    Query ro(&conn);
    ro.setSql(QStringLiteral("select * from accounts_dep.probe"));
    ro.open();
    EXPECT_THROW(ro.append(), DbError); // no update table: read only
}

// DbError carries the server's SQLSTATE: undefined table, undefined column, unique violation on
// the existing id 1, division by zero and syntax error. A failed open leaves the query inactive.
TEST_F(QueryTest, ErrorsCarryTheServersSqlState)
{
    struct Case {
        const char* sql;
        const char* state;
    };
    const Case cases[] = {
        {"select * from accounts_dep.no_such_table", "42P01"},
        {"select nosuch from accounts_dep.probe", "42703"},
        {"insert into accounts_dep.probe(id) values (1)", "23505"},
        {"select 1/0", "22012"},
        {"selec 1", "42601"},
    };
    for (const Case& c : cases) {
        Query bad(&conn);
        bad.setSql(QString::fromUtf8(c.sql));
        try {
            bad.open();
            ADD_FAILURE() << c.sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), QString::fromLatin1(c.state)) << c.sql;
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(bad.isActive());
    }
    Command ok(&conn);
    ok.setText(QStringLiteral("update accounts_dep.probe set n=n+1 where flag=:f"));
    ok.paramByName(QStringLiteral("f")).setAsInteger(1);
    // execute returns the number of affected rows: the two rows with flag=1.
    EXPECT_EQ(ok.execute(), 2);
}

// The scope is left by the exception with no commit, and the earlier delete is undone with it.
// With commit called, the delete stays. The depth is 0 after both scopes.
TEST_F(QueryTest, TransactionScopeRollsBackOnException)
{
    try {
        Transaction tx(conn);
        exec(QStringLiteral("delete from accounts_dep.probe where id=1"));
        exec(QStringLiteral("insert into accounts_dep.probe(id) values (2)")); // duplicate key
        tx.commit();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    }
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.probe")), 5); // nothing of it stayed
    {
        Transaction tx(conn);
        exec(QStringLiteral("delete from accounts_dep.probe where id=1"));
        tx.commit();
    }
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.probe")), 4);
    EXPECT_EQ(conn.transactionDepth(), 0);
}

// Rows handed over as the server sends them: the same rows and order as a whole open, a filter that
// follows them, the rest taken whole before any other statement on the connection (which then runs
// outside the cursor's transaction), a failure on the way thrown by the next fetch with the connection
// still usable, and a close while a chunk is on its way.
class StreamingTest : public DbTest {
protected:
    // Every test sets its own SQL through rows before opening the query.
    void SetUp() override
    {
        DbTest::SetUp();
        q.setConnection(&conn);
    }
    // n rows: id, its parity, a text
    void rows(int n, const QString& tail = QString())
    {
        // g % 2 gives 1 for odd ids, and tail is appended after the series alias, as a where
        // clause for example.
        q.setSql(QStringLiteral("select g id, g % 2 odd, 'строка ' || g t from generate_series(1, %1) g %2").arg(n).arg(tail));
    }
    QList<qint64> ids(Query& query)
    {
        QList<qint64> out;
        for (int i = 0; i < query.recordCount(); ++i) out << query.value(i, 0).toLongLong();
        return out;
    }
    Query q;
};

// n is three full chunks plus 17, so the last chunk is partial. openStreaming returns holding
// exactly one chunk. The rest arrive through the event loop, which QSignalSpy::wait runs for up to
// 50 × 200 ms.
TEST_F(StreamingTest, TheRowsComeInChunksAsAWholeOpenGivesThem)
{
    const int n = 3 * Query::kStreamChunk + 17;
    rows(n);
    Query whole(&conn);
    whole.setSql(q.sql());
    whole.open();

    QSignalSpy arrived(&q, &Query::rowsArrived);
    q.openStreaming();
    EXPECT_EQ(q.recordCount(), Query::kStreamChunk); // the first chunk at once
    EXPECT_FALSE(q.complete());
    EXPECT_EQ(q.text(0, 2), QStringLiteral("строка 1"));
    // the next chunks come while the program goes on
    for (int i = 0; i < 50 && !q.complete(); ++i) arrived.wait(200);
    EXPECT_TRUE(q.complete());
    EXPECT_GE(arrived.count(), 1);
    EXPECT_EQ(ids(q), ids(whole));

    // a filter set before the rows come keeps to them
    q.close();
    // The filter is set before the rows come, and fetchAll waits for every row. The odd ids in
    // 1..n number (n+1)/2, and the last of them is n when n is odd, otherwise n-1.
    q.setFilter(QStringLiteral("odd=1"));
    q.setFiltered(true);
    q.openStreaming();
    q.fetchAll();
    EXPECT_EQ(q.recordCount(), (n + 1) / 2);
    EXPECT_EQ(q.value(q.recordCount() - 1, 0).toLongLong(), n % 2 ? n : n - 1);
}

TEST_F(StreamingTest, AnotherStatementTakesTheRestFirstAndRunsOutsideTheCursorsTransaction)
{
    const int n = 5 * Query::kStreamChunk;
    rows(n);
    q.openStreaming();
    ASSERT_FALSE(q.complete());
    // a write on the same connection while rows are on their way: the rows come whole first, and the
    // write is committed as it would be without the report open
    exec(QStringLiteral("create table accounts_dep.streamed_meanwhile(x integer); insert into accounts_dep.streamed_meanwhile values (1)"));
    EXPECT_TRUE(q.complete());
    EXPECT_EQ(q.recordCount(), n);
    EXPECT_TRUE(conn.idle());
    db::Connection other;
    other.setConnectionString(testing_support::connectionString(database->name()));
    other.open();
    EXPECT_EQ(other.exec("select count(*) from accounts_dep.streamed_meanwhile").integer(0, 0), 1);
}

TEST_F(StreamingTest, AFailureOnTheWayIsThrownAndTheConnectionGoesOn)
{
    // the server fails at a row of the third chunk
    rows(4 * Query::kStreamChunk, QStringLiteral("where 1 / (g - %1) <> 7 ").arg(2 * Query::kStreamChunk + 5));
    q.openStreaming();
    EXPECT_THROW(q.fetchAll(), DbError);
    EXPECT_TRUE(q.complete());
    EXPECT_EQ(conn.exec("select 1").integer(0, 0), 1);
    EXPECT_TRUE(conn.idle());

    // closed while a chunk is on its way: nothing of it stays, the connection is free
    rows(10 * Query::kStreamChunk);
    q.openStreaming();
    q.close();
    EXPECT_FALSE(q.isActive());
    EXPECT_TRUE(conn.idle());
    EXPECT_EQ(conn.exec("select 2").integer(0, 0), 2);
}

} // namespace
