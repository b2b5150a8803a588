#include "LegacyFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

// SQLite's ODBC driver, wherever the machine's multiarch folder is.
QString sqliteOdbcDriver()
{
    QStringList candidates{QStringLiteral("/usr/lib/odbc/libsqlite3odbc.so")};
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << QStringLiteral("/usr/lib/%1/odbc/libsqlite3odbc.so").arg(arch);
    for (const QString& c : candidates)
        if (QFile::exists(c)) return c;
    return QString();
}

QTemporaryDir& runtimeFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orbis-legacy-XXXXXX"));
    return dir;
}

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

void registerDataSource()
{
    static bool done = false;
    if (done) return;
    done = true;
    const QString driver = sqliteOdbcDriver();
    ASSERT_FALSE(driver.isEmpty()) << "SQLite's ODBC driver is missing: ./test installs libsqliteodbc";
    ASSERT_TRUE(runtimeFolder().isValid());
    writeFile(LegacyDatabase::folder() + QStringLiteral("/odbcinst.ini"),
              QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\nSetup=%1\n").arg(driver));
    writeFile(LegacyDatabase::folder() + QStringLiteral("/odbc.ini"),
              QStringLiteral("[Tabel]\nDescription=The legacy database of the tests\nDriver=SQLite3\nDatabase=%1\n"
                             "Timeout=2000\n")
                  .arg(LegacyDatabase::path()));
    qputenv("ODBCSYSINI", LegacyDatabase::folder().toLocal8Bit());
    qputenv("ODBCINI", (LegacyDatabase::folder() + QStringLiteral("/odbc.ini")).toLocal8Bit());
}

// One statement at a time through Qt's SQLite driver, on a connection opened for the call.
void run(const QString& sql)
{
    const QString name = QStringLiteral("legacy-fixture");
    {
        QSqlDatabase db =
            QSqlDatabase::contains(name) ? QSqlDatabase::database(name) : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(LegacyDatabase::path());
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        for (const QString& statement : sql.split(u';', Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty()) continue;
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
        q.finish();
        db.close();
    }
}

QString days(const char* type)
{
    QStringList d;
    for (int i = 1; i <= 31; ++i) d << QStringLiteral("d%1 %2").arg(i).arg(QString::fromLatin1(type));
    return d.join(QStringLiteral(", "));
}

} // namespace

QString LegacyDatabase::folder() { return runtimeFolder().path(); }
QString LegacyDatabase::path() { return folder() + QStringLiteral("/legacy.sqlite"); }

LegacyDatabase::LegacyDatabase()
{
    registerDataSource();
    // Access's types under the names SQLite's ODBC driver reports back as the same kinds:
    // counters as integer keys, currency as a decimal, date-time as timestamps.
    exec(QStringLiteral("DROP TABLE IF EXISTS WORKERS; DROP TABLE IF EXISTS IZDEL; DROP TABLE IF EXISTS OPER;"
                        "DROP TABLE IF EXISTS VID_OPER; DROP TABLE IF EXISTS NOMENKL; DROP TABLE IF EXISTS smena;"
                        "DROP TABLE IF EXISTS H_TABEL;"
                        "CREATE TABLE WORKERS (ID INTEGER PRIMARY KEY, FIO VARCHAR(50), ADDR VARCHAR(100));"
                        "CREATE TABLE IZDEL (ID INTEGER PRIMARY KEY, MARKA VARCHAR(50), nom VARCHAR(100), massa DOUBLE);"
                        "CREATE TABLE OPER (ID INTEGER PRIMARY KEY, VID INTEGER, NAIMEN SMALLINT, CENA DECIMAL(19,4), I_ID INTEGER);"
                        "CREATE TABLE VID_OPER (ID INTEGER PRIMARY KEY, VID VARCHAR(50));"
                        "CREATE TABLE NOMENKL (Nom VARCHAR(150), marka VARCHAR(7));"
                        "CREATE TABLE smena (ID INTEGER PRIMARY KEY, W_ID INTEGER, I_ID INTEGER, O_ID INTEGER, KOL_VO INTEGER,"
                        " BRAK SMALLINT, DATA DATETIME, SMENA SMALLINT, CENA DOUBLE, color INTEGER, time INTEGER,"
                        " ok VARCHAR(255), vvod DATETIME);"
                        "CREATE TABLE H_TABEL (id INTEGER PRIMARY KEY, w_id INTEGER, month SMALLINT, smena SMALLINT,"
                        " year SMALLINT, %1)")
             .arg(days("SMALLINT")));
}

void LegacyDatabase::exec(const QString& sql) { run(sql); }

void LegacyDatabase::fillSmallPlant()
{
    exec(QStringLiteral(
        "INSERT INTO VID_OPER VALUES (1, 'Сборка'), (2, 'Покраска');"
        "INSERT INTO IZDEL VALUES (1, 'КС-12', 'Корпуса', 1.5), (2, 'КС-14', 'Корпуса', 0.25), (3, 'Рама Р-1', 'Рамы', 2);"
        "INSERT INTO OPER VALUES (1, 1, 0, 12.5, 1), (2, 2, 1, 3.2575, 1), (3, 1, 0, 7, 3);"
        "INSERT INTO WORKERS VALUES (1, 'Антонов А.А.', 'ул. Ленина, 1'), (2, 'Борисов Б.Б.', NULL);"
        "INSERT INTO NOMENKL VALUES ('Корпуса', 'К'), ('Рамы', 'Р');"
        "INSERT INTO smena VALUES"
        " (101, 1, 1, 1, 10, 0, '2003-03-01 00:00:00', 1, 12.5, 0, 8, 'да', '2003-03-01 17:45:10'),"
        " (102, 2, 1, 2, 5, 1, '2003-03-01 00:00:00', 3, 3.9, 1, 4, 'no', '2003-03-02 08:05:00'),"
        " (103, 1, 3, 3, 7, 0, '2003-03-04 00:00:00', 4, 10.5, 9010, NULL, 'ok', NULL);"
        "INSERT INTO H_TABEL (id, w_id, month, smena, year, d1, d4) VALUES (11, 1, 3, 1, 2003, 8, NULL), (12, 1, 3, 4, 2003, NULL, 7)"));
}

void LegacyDatabase::generateShiftRecords(int rows)
{
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                        " INSERT INTO smena SELECT i, 1 + i % 1000, 1 + i % 300, 1 + i % 900, 1 + i % 50, i % 3,"
                        " date('2003-01-01', '+' || (i % 365) || ' days') || ' 00:00:00', 1 + i % 4, 12.75 + (i % 100) / 4.0,"
                        " i % 2, 1 + i % 8, CASE WHEN i % 3 = 0 THEN 'no' ELSE 'да' END,"
                        " date('2003-01-01', '+' || (i % 365) || ' days') || ' 17:30:00' FROM n")
             .arg(rows));
}

} // namespace testing_support
