// What the program requires of the database: keys, defaults, the enterprise tables kept in
// step, the reserved rows, the date style and the Russian collation.
#include "platform/db/Query.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <libpq-fe.h>

using testing_support::DbTest;
using testing_support::Plant;

namespace {

// Fixture whose plant creates groups, items, workers and kinds through the test's connection.
class SchemaTest : public DbTest {
protected:
    Plant plant{conn};
};

TEST_F(SchemaTest, RussianCaseAndCollation)
{
    // Upper-casing has to cover Cyrillic, ё included.
    EXPECT_EQ(scalarText(QStringLiteral("select upper('краска ёлка')")), QStringLiteral("КРАСКА ЁЛКА"));
    // The workers are made out of order, so only the database's collation can sort them.
    for (const char* fio : {"Жуков", "Ёжиков", "Абрамов", "Егоров", "Яковлев"}) plant.worker(QString::fromUtf8(fio));
    // Ё falls between Е and Ж; in code-point order it comes before А and Ёжиков would be first.
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(fio, ',' order by fio) from accounts_dep.person")),
              QStringLiteral("Абрамов,Егоров,Ёжиков,Жуков,Яковлев"));
}

TEST_F(SchemaTest, DateStyleOfTheDatabaseReadsDayFirst)
{
    // a bare libpq session that sets nothing itself
    const QString info =
        QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(testing_support::clusterHost(), testing_support::clusterPort(), testing_support::clusterUser(), database->name());
    // The session is opened with libpq alone, so any date style it uses is the database's own
    // default.
    PGconn* c = PQconnectdb(info.toUtf8().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK);
    // '13.04.2024' is a valid date only if the first number is the day, so both comparisons hold
    // only with day-first reading.
    PGresult* r = PQexec(c, "select '01.3.2024'::date = date '2024-03-01', '13.04.2024'::date = date '2024-04-13'");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "t");
    EXPECT_STREQ(PQgetvalue(r, 0, 1), "t");
    PQclear(r);
    PQfinish(c);
}

// accounts_dep.izdel shows the goods rows with the group's caption as nom.
TEST_F(SchemaTest, ItemsShowEveryGoodsRowWithItsGroup)
{
    const qint64 g = plant.group(QStringLiteral("Корпуса"));
    const qint64 g2 = plant.group(QStringLiteral("Крышки"));
    const qint64 id = plant.item(QStringLiteral("КС-12"), g, 2.5);
    // Both id_class_item and id_nom carry the group's id.
    EXPECT_EQ(
        scalarText(QStringLiteral(
                       "select marka||'|'||nom||'|'||massa::float8||'|'||id_class_item||'|'||id_nom from accounts_dep.izdel where id=%1")
                       .arg(id)),
        QStringLiteral("КС-12|Корпуса|2.5|%1|%1").arg(g));
    // Caption, weight and group change in the goods table and show at once through izdel.
    exec(
        QStringLiteral("UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption='КС-12М', massa=3, id_class_item=%1 where id=%2").arg(g2).arg(id));
    EXPECT_EQ(scalarText(QStringLiteral("select marka||'|'||nom||'|'||massa::float8 from accounts_dep.izdel where id=%1").arg(id)),
              QStringLiteral("КС-12М|Крышки|3"));
    // Deleting the goods row removes it from izdel too.
    exec(QStringLiteral("delete from cmn_gds_and_srv.gds_and_srv  where id=%1").arg(id));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.izdel where id=%1").arg(id)), 0);
}

TEST_F(SchemaTest, ItemsStillTakeTheLegacyImportsWrites)
{
    plant.item(QStringLiteral("Старое"), plant.group(QStringLiteral("Корпуса")));
    // Deleting through izdel reaches the goods table, so izdel is left empty.
    exec(QStringLiteral("delete from accounts_dep.izdel where id>0"));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.izdel")), 0);
    // Writing through izdel is also accepted with a group caption that no group has.
    exec(QStringLiteral(
        "insert into accounts_dep.izdel(id, marka, nom, massa) values (501, 'Л-1', 'Корпуса', 1.5), (502, 'Л-2', 'Новая группа', 2)"));
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(id||':'||marka||':'||nom, ',' order by id) from accounts_dep.izdel")),
              QStringLiteral("501:Л-1:Корпуса,502:Л-2:Новая группа"));
    // The two inserted rows land in the goods table under the ids given.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where id in (501, 502)")), 2);
}

TEST_F(SchemaTest, WorkersAreTheEnterprisePersonsWithTheSameId)
{
    // An apostrophe and № in the name must survive quoting.
    const qint64 id = plant.worker(QStringLiteral("Д'Артаньян Шарль"), QStringLiteral("Цех №1"));
    // s_code holds the person's id as text, so the cast compares equal.
    EXPECT_EQ(scalarText(QStringLiteral("select s_caption||'|'||(s_code::integer = id) from cmn_contractor.person where id=%1").arg(id)),
              QStringLiteral("Д'Артаньян Шарль|true"));
    // s_code also casts to the domains t_id and t_integer.
    EXPECT_EQ(scalarInt(QStringLiteral("select s_code::t_id from cmn_contractor.person where id=%1").arg(id)), id);
    EXPECT_EQ(scalarInt(QStringLiteral("select s_code::t_integer from cmn_contractor.person where id=%1").arg(id)), id);
    // An update through accounts_dep.person renames the enterprise person.
    exec(QStringLiteral("UPDATE accounts_dep.person SET fio='Атос', s_staffpos_hl='Склад' where accounts_dep.person.id=%1").arg(id));
    EXPECT_EQ(scalarText(QStringLiteral("select s_caption from cmn_contractor.person where id=%1").arg(id)), QStringLiteral("Атос"));
    // A delete through accounts_dep.person removes the enterprise person.
    exec(QStringLiteral("delete from accounts_dep.person where id =%1").arg(id));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from cmn_contractor.person where id=%1").arg(id)), 0);
}

TEST_F(SchemaTest, NewClassifierRowIsANomenclatureGroup)
{
    // Only caption and exclusion flag are given; the level and a positive id come from the table.
    exec(QStringLiteral("INSERT INTO cmn_classifier.item(s_caption, b_excluded) VALUES('Рамы', 0)"));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from cmn_classifier.item where s_caption='Рамы' and id_level=2 and id > 0")), 1);
}

TEST_F(SchemaTest, TimesheetDefaultsTellShiftRowsFromAuxiliaryRows)
{
    // An auxiliary row gives i_type but no smena, so smena is 0 by default.
    exec(QStringLiteral(
        "insert into accounts_dep.h_tabel(i_type, w_id, month, year, d5, i_night, id_nom) values(7777, 1, 3, 2024, 4, 0, 1)"));
    // A shift row gives smena but no i_type, so i_type is 0 by default.
    exec(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d5) values(2, 1, 3, 2024, 8)"));
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(d5::text, ',') from accounts_dep.h_tabel where smena=0")), QStringLiteral("4"));
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(d5::text, ',') from accounts_dep.h_tabel where i_type=0")), QStringLiteral("8"));
    // Day cells the insert leaves out stay null in both rows.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d1 is null and id > 0")), 2);
}

TEST_F(SchemaTest, KindNamesComeBackWithTrailingBlanks)
{
    const qint64 id = plant.kind(QStringLiteral("Сборка"));
    db::Query q(&conn);
    q.setSql(QStringLiteral("select * from accounts_dep.VID_OPER where id=%1").arg(id));
    q.open();
    const QString vid = q.fieldByName(QStringLiteral("VID")).asString();
    // VID comes back at its full width of 128 characters, padded with blanks.
    EXPECT_EQ(vid.size(), 128);
    EXPECT_EQ(vid.trimmed(), QStringLiteral("Сборка"));
}

TEST_F(SchemaTest, ReservedKindsWithTheirHourlyPrices)
{
    EXPECT_EQ(scalarText(QStringLiteral(
                  "select string_agg(id||':'||trim(vid), ',' order by id) from accounts_dep.vid_oper where id in (7777, 7778)")),
              QStringLiteral("7777:хоз. работы,7778:ср. сдельная"));
    // the entry dialog's kinds of work: one norm row per reserved kind
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper vo,accounts_dep.norm n, accounts_dep.oper o "
                                       "where n.o_id =o.id and o.vid=vo.id and (vo.id = 7777 or vo.id = 7778) and n.price > 0")),
              2);
    // The version table already holds a row in a new database.
    EXPECT_GT(scalarInt(QStringLiteral("select count(*) from accounts_dep.ver")), 0);
}

TEST_F(SchemaTest, JournalNeedsAReservedOperation)
{
    // The reserved-operation condition is not joined to the fatigue row, so the journal is empty
    // unless at least one reserved operation exists; distinct merges the duplicates that each such
    // operation adds.
    const QString journal = QStringLiteral(
        "select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ,  f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night\n"
        "from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o \n"
        "where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and o.i_id >=7777 and o.vid >=7777 and f.d_date = :d_date\n"
        "order by p.fio, f.id");
    const QDate day(2024, 3, 5);
    // Four hours at 150 gives a summ of 600.
    plant.work(day, plant.worker(QStringLiteral("Иванов")), 7777, plant.group(QStringLiteral("Корпуса")), 4, 150);
    db::Query q(&conn);
    q.setSql(journal);
    q.paramByName(QStringLiteral("d_date")).setAsDate(day);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("summ")).asFloat(), 600);
    // With the reserved operations removed, the same day's work drops out of the journal.
    exec(QStringLiteral("delete from accounts_dep.oper where i_id >= 7777"));
    // reopen runs the statement again with the same d_date.
    q.reopen();
    EXPECT_EQ(q.recordCount(), 0);
}

} // namespace
