// The legacy import: the seven tables copied from the ODBC data source "Tabel" (an SQLite file here)
// into accounts_dep of a cloned database, all or nothing.
#include "LegacyFixture.h"
#include "maintenance/LegacyImport.h"
#include "platform/db/DbError.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <iostream>

using maintenance::ImportError;
using maintenance::LegacyImport;
using testing_support::As;
using testing_support::DbTest;
using testing_support::LegacyDatabase;

namespace {

class LegacyImportTest : public DbTest {
protected:
    // Every row of a target as text, in key order (nomenclature without its keys, which the
    // database gives anew).
    QString rows(const QString& table, const QString& order = QStringLiteral("id"))
    {
        return scalarText(QStringLiteral("select string_agg(t::text, E'\\n' order by %2) from %1 t").arg(table, order));
    }
    QString targets()
    {
        QString out;
        for (const char* t : {"accounts_dep.h_tabel", "accounts_dep.izdel", "accounts_dep.oper", "accounts_dep.vid_oper",
                              "accounts_dep.workers", "accounts_dep.smena", "accounts_dep.norm", "cmn_classifier.item"})
            out += QString::fromLatin1(t) + u'\n' + rows(QString::fromLatin1(t)) + u'\n';
        out +=
            QStringLiteral("nomenkl\n")
            + scalarText(QStringLiteral("select string_agg(format('%s|%s', nom, marka), E'\\n' order by nom) from accounts_dep.nomenkl"));
        return out;
    }
    // Runs the import; the texts of its progress.
    QStringList import(int batchRows = LegacyImport::kBatchRows, const QString& source = QStringLiteral("Tabel"))
    {
        QStringList progress;
        LegacyImport imp(as(As::Admin), source);
        imp.setBatchRows(batchRows);
        imp.setProgress([&](const QString& text) { progress << text; });
        imp.run();
        return progress;
    }

    LegacyDatabase legacy;
};

TEST_F(LegacyImportTest, CopiesTheSevenTablesWithTheirLegacyKeys)
{
    legacy.fillSmallPlant();
    // what the targets held before: an ordinary row goes, a row with a key of 0 stays
    exec(QStringLiteral("insert into accounts_dep.workers (id, fio) values (0, 'Служебная запись'), (5, 'Старый');"
                        "insert into accounts_dep.smena (id, w_id, data, smena, ok) values (900, 1, '01.01.2020', 1, 'no');"
                        "insert into accounts_dep.nomenkl (nom, marka) values ('Старая', 'С')"));

    const QStringList progress = import();

    EXPECT_EQ(progress, (QStringList{"H_TABEL: 2 из 2 записей", "IZDEL: 3 из 3 записей", "NOMENKL: 2 из 2 записей", "OPER: 3 из 3 записей",
                                     "VID_OPER: 2 из 2 записей", "WORKERS: 2 из 2 записей", "smena: 3 из 3 записей"}));
    EXPECT_EQ(scalarText("select string_agg(format('%s|%s|%s|%s|%s|%s|%s', id, w_id, month, year, smena, d1, d4), ';' order by id)"
                         " from accounts_dep.h_tabel"),
              "11|1|3|2003|1|8|;12|1|3|2003|4||7");
    // items land in the enterprise goods through the view, their group found or made by name
    EXPECT_EQ(scalarText("select string_agg(format('%s|%s|%s|%s', id, marka, nom, massa::float8), ';' order by id)"
                         " from accounts_dep.izdel where id < 7777"),
              "1|КС-12|Корпуса|1.5;2|КС-14|Корпуса|0.25;3|Рама Р-1|Рамы|2");
    EXPECT_EQ(scalarInt("select count(distinct id_class_item) from accounts_dep.izdel where id < 7777"), 2);
    EXPECT_EQ(scalarText("select string_agg(format('%s|%s', nom, trim(marka)), ';' order by nom) from accounts_dep.nomenkl"),
              "Корпуса|К;Рамы|Р");
    EXPECT_EQ(scalarText("select string_agg(format('%s|%s|%s|%s|%s', id, vid, naimen, cena, i_id), ';' order by id)"
                         " from accounts_dep.oper where id < 7777"),
              "1|1|0|12.5|1;2|2|1|3.2575|1;3|1|0|7|3");
    EXPECT_EQ(scalarText("select string_agg(format('%s|%s', id, trim(vid)), ';' order by id) from accounts_dep.vid_oper where id < 7777"),
              "1|Сборка;2|Покраска");
    EXPECT_EQ(scalarText("select string_agg(format('%s|%s|%s', id, trim(fio), trim(addr)), ';' order by id) from accounts_dep.workers"),
              "0|Служебная запись|;1|Антонов А.А.|ул. Ленина, 1;2|Борисов Б.Б.|");
    // dates, hours and the entry time travel as text and are read back into their own types
    EXPECT_EQ(scalarText("select string_agg(format('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s', id, w_id, i_id, o_id, kol_vo, brak,"
                         " to_char(data, 'DD.MM.YYYY'), smena, cena, color, time, ok, to_char(vvod, 'DD.MM.YYYY HH24:MI:SS')),"
                         " ';' order by id) from accounts_dep.smena"),
              "101|1|1|1|10|0|01.03.2003|1|12.5|0|8|да|01.03.2003 17:45:10;"
              "102|2|1|2|5|1|01.03.2003|3|3.9|1|4|no|02.03.2003 08:05:00;"
              "103|1|3|3|7|0|04.03.2003|4|10.5|9010||ok|");
}

TEST_F(LegacyImportTest, AnEmptyLegacyTableEmptiesItsTargetWithoutProgress)
{
    legacy.fillSmallPlant();
    legacy.exec(QStringLiteral("DELETE FROM NOMENKL; DELETE FROM smena"));
    exec(QStringLiteral("insert into accounts_dep.nomenkl (nom, marka) values ('Старая', 'С')"));
    const QStringList progress = import();
    EXPECT_FALSE(progress.join(u';').contains(u"NOMENKL"));
    EXPECT_FALSE(progress.join(u';').contains(u"smena"));
    EXPECT_EQ(scalarInt("select count(*) from accounts_dep.nomenkl"), 0);
    EXPECT_EQ(scalarInt("select count(*) from accounts_dep.smena"), 0);
}

// A failure anywhere leaves every target as it was, and the message names where and why.
TEST_F(LegacyImportTest, AFailureLeavesEveryTargetAsItWas)
{
    struct Case {
        const char* name;
        const char* legacySql; // spoils the small plant
        const char* source; // data source to read
        std::vector<const char*> said;
    };
    const Case cases[] = {
        {"refused shift record half-way",
         "UPDATE smena SET ok = 'принят' WHERE ID = 102",
         "Tabel",
         {"Таблица smena, запись 2 из 3 (ID 102)", "character(2)"}},
        {"duplicate key among the timesheet rows",
         "INSERT INTO H_TABEL (id, w_id, month, year, smena) VALUES (-1, 1, 3, 2003, 1);"
         "INSERT INTO H_TABEL (id, w_id, month, year, smena) VALUES (0, 1, 3, 2003, 1)",
         "Tabel",
         {"Таблица H_TABEL, запись 2 из 4 (ID 0)", "duplicate key"}},
        {"not a number",
         "UPDATE OPER SET CENA = 'двенадцать' WHERE ID = 3",
         "Tabel",
         {"Таблица OPER, запись 3 из 3 (ID 3)", "поле cena", "«двенадцать» не число"}},
        {"missing field", "ALTER TABLE WORKERS DROP COLUMN ADDR", "Tabel", {"Таблица WORKERS", "нет поля addr"}},
        {"missing table", "DROP TABLE VID_OPER", "Tabel", {"Таблица VID_OPER", "VID_OPER"}},
        {"no such data source", "", "НетТакого", {"Нет подключения к источнику данных", "НетТакого"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyDatabase fresh;
        fresh.fillSmallPlant();
        if (*c.legacySql) fresh.exec(QString::fromUtf8(c.legacySql));
        exec(QStringLiteral("delete from accounts_dep.h_tabel; insert into accounts_dep.h_tabel (id, w_id, month, year, smena, d1)"
                            " values (0, 5, 1, 2020, 1, 8), (1, 5, 1, 2020, 2, 4)"));
        const QString before = targets();
        try {
            import(1, QString::fromUtf8(c.source)); // a batch per row: earlier rows of the table were already sent
            ADD_FAILURE() << "the import did not fail";
        } catch (const ImportError& e) {
            const QString text = e.failure.text();
            EXPECT_TRUE(text.startsWith(QStringLiteral("Импорт прерван, данные не изменены."))) << text.toStdString();
            for (const char* s : c.said) EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << text.toStdString();
        }
        EXPECT_EQ(targets(), before);
        EXPECT_EQ(conn.transactionDepth(), 0);
        EXPECT_TRUE(conn.idle());
    }
}

// A refused row deep in a large table: the table is read again batch by batch, then row by row.
TEST_F(LegacyImportTest, ARefusedRowDeepInALargeTableIsNamed)
{
    legacy.fillSmallPlant();
    legacy.exec(QStringLiteral("DELETE FROM smena"));
    legacy.generateShiftRecords(12000);
    legacy.exec(QStringLiteral("UPDATE smena SET ok = 'принят' WHERE ID = 7321"));
    exec(QStringLiteral("insert into accounts_dep.smena (id, w_id, data, smena, ok) values (900, 1, '01.01.2020', 1, 'no')"));
    const QString before = targets();
    try {
        import();
        ADD_FAILURE() << "the import did not fail";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.failure.table, "smena");
        EXPECT_EQ(e.failure.row, 7321);
        EXPECT_EQ(e.failure.rows, 12000);
        EXPECT_EQ(e.failure.legacyId, "7321");
        EXPECT_TRUE(e.failure.reason.contains("character(2)")) << e.failure.reason.toStdString();
    }
    EXPECT_EQ(targets(), before);
}

TEST_F(LegacyImportTest, ReservedRowsOfTheHourlyWorksSurviveUnlessTheLegacyBringsTheirKeys)
{
    legacy.fillSmallPlant();
    import();
    EXPECT_EQ(scalarText("select string_agg(id::text, ',' order by id) from accounts_dep.vid_oper"), "1,2,7777,7778");
    EXPECT_EQ(scalarText("select string_agg(id::text, ',' order by id) from accounts_dep.oper"), "1,2,3,7777,7778");
    EXPECT_EQ(scalarText("select string_agg(format('%s %s', id, marka), ',' order by id) from accounts_dep.izdel where id > 3"),
              "7777 Хоз. работы,7778 Ср. сдельная");
    EXPECT_EQ(scalarText("select string_agg(format('%s %s', id, price), ',' order by id) from accounts_dep.norm"), "7777 150,7778 200");

    // legacy rows with the reserved keys take their places
    legacy.exec(QStringLiteral("INSERT INTO VID_OPER VALUES (7777, 'Хоз. работы (старые)');"
                               "INSERT INTO IZDEL VALUES (7778, 'Ср. сдельная (старая)', 'Прочие работы', 0)"));
    import();
    EXPECT_EQ(scalarText("select string_agg(format('%s %s', id, trim(vid)), ',' order by id) from accounts_dep.vid_oper where id > 2"),
              "7777 Хоз. работы (старые),7778 ср. сдельная");
    EXPECT_EQ(scalarText("select string_agg(format('%s %s', id, marka), ',' order by id) from accounts_dep.izdel where id > 3"),
              "7777 Хоз. работы,7778 Ср. сдельная (старая)");
}

TEST_F(LegacyImportTest, NewRowsOfTheProgramComeAfterTheCopiedKeys)
{
    legacy.fillSmallPlant();
    legacy.exec(QStringLiteral("INSERT INTO WORKERS VALUES (40, 'Волков В.В.', '');"
                               "INSERT INTO IZDEL VALUES (60, 'КС-60', 'Корпуса', 1);"
                               "INSERT INTO OPER VALUES (70, 1, 0, 1, 60);"
                               "INSERT INTO VID_OPER VALUES (30, 'Сварка');"
                               "INSERT INTO H_TABEL (id, w_id, month, year, smena) VALUES (500, 40, 4, 2003, 2);"
                               "INSERT INTO smena (ID, W_ID, DATA, SMENA, ok) VALUES (9000, 40, '2003-04-01 00:00:00', 1, 'no')"));
    import();
    // each as the program (or the enterprise side) writes a new row: the key from the database
    EXPECT_EQ(scalarInt("insert into accounts_dep.workers (fio) values ('Новый') returning id"), 41);
    EXPECT_EQ(scalarInt("insert into cmn_gds_and_srv.gds_and_srv (s_caption, s_description, id_msm_bs, massa)"
                        " values ('Новое', '', 6, 1) returning id"),
              61);
    EXPECT_EQ(scalarInt("insert into accounts_dep.oper (vid, naimen, i_id, cena_new) values (1, 0, 61, 0) returning id"), 71);
    EXPECT_EQ(scalarInt("insert into accounts_dep.vid_oper (vid) values ('Новая') returning id"), 31);
    EXPECT_EQ(scalarInt("insert into accounts_dep.h_tabel (w_id, month, year, smena) values (41, 4, 2003, 1) returning id"), 501);
    EXPECT_EQ(scalarInt("insert into accounts_dep.smena (w_id, data, smena, ok) values (41, '01.04.2003', 1, 'no') returning id"), 9001);
}

TEST_F(LegacyImportTest, RunningItTwiceGivesTheSameContents)
{
    legacy.fillSmallPlant();
    import();
    const QString once = targets();
    import(2);
    EXPECT_EQ(targets(), once);
}

// 100,000 shift records: the figures go to the log; the floor only catches a copy row by row.
TEST_F(LegacyImportTest, HundredThousandShiftRecordsInSeconds)
{
    constexpr int kRows = 100000;
    legacy.fillSmallPlant();
    legacy.exec(QStringLiteral("DELETE FROM smena"));
    legacy.generateShiftRecords(kRows);

    QStringList progress;
    QElapsedTimer clock;
    clock.start();
    progress = import();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double perSecond = kRows / seconds;
    std::cout << "[ speed    ] " << kRows << " shift records in " << seconds << " s: " << qRound64(perSecond) << " rows/s" << std::endl;
    RecordProperty("rows_per_second", std::to_string(qRound64(perSecond)));

    EXPECT_EQ(scalarInt("select count(*) from accounts_dep.smena"), kRows);
    EXPECT_EQ(scalarText("select format('%s|%s|%s|%s', sum(kol_vo), sum(time), count(*) filter (where ok = 'да'), max(vvod))"
                         " from accounts_dep.smena"),
              scalarText("select format('%s|%s|%s|%s', sum(1 + i % 50), sum(1 + i % 8), count(*) filter (where i % 3 <> 0),"
                         " max(date '2003-01-01' + (i % 365) + time '17:30'))"
                         " from generate_series(1, 100000) i"));
    // the label moves every few thousand rows
    EXPECT_EQ(progress.filter(QStringLiteral("smena:")).size(), kRows / LegacyImport::kBatchRows);
    EXPECT_EQ(progress.last(), "smena: 100000 из 100000 записей");
    EXPECT_GT(perSecond, 10000.0);
}

} // namespace
