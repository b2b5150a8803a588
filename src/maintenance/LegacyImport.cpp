#include "LegacyImport.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <libpq-fe.h>

namespace maintenance {

namespace {

constexpr long long kReserved[] = {7777, 7778};   // kinds, operations and items of the hourly works

bool isReserved(long long id) { return id == kReserved[0] || id == kReserved[1]; }

QString withReason(const QString& head, const QString& reason)
{
    return reason.trimmed().isEmpty() ? head : head + QStringLiteral(":\n") + reason.trimmed();
}

[[noreturn]] void fail(const QString& table, long long row, long long rows, const QString& id, const QString& reason)
{
    throw ImportError(ImportFailure{table, row, rows, id, reason});
}

// The driver's words for a failed ODBC call: its own message first, then the driver manager's.
QString odbcReason(const QSqlError& e)
{
    QStringList parts;
    if (!e.driverText().trimmed().isEmpty()) parts << e.driverText().trimmed();
    if (!e.databaseText().trimmed().isEmpty()) parts << e.databaseText().trimmed();
    return parts.join(u'\n');
}

// --- values into COPY text ---------------------------------------------------------------------

void appendEscaped(QByteArray& out, const QByteArray& utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

bool isIntegerType(int t)
{
    switch (t) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int t) { return t == QMetaType::Double || t == QMetaType::Float; }

// A legacy value as an integer; false when it is none (the reason says why).
bool toInteger(const QVariant& v, long long& out, QString& why)
{
    const int t = v.typeId();
    if (isIntegerType(t)) {
        out = v.toLongLong();
        return true;
    }
    if (isFloatType(t)) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) {
            out = static_cast<long long>(d);
            return true;
        }
        why = QStringLiteral("«%1» не целое число").arg(QString::number(d, 'g', QLocale::FloatingPointShortest));
        return false;
    }
    const QString s = v.toString().trimmed();
    bool ok = false;
    out = s.toLongLong(&ok);
    if (!ok) why = QStringLiteral("«%1» не целое число").arg(s);
    return ok;
}

bool toFloat(const QVariant& v, double& out, QString& why)
{
    const int t = v.typeId();
    bool ok = true;
    if (isIntegerType(t) || isFloatType(t)) {
        out = v.toDouble();
    } else {
        // decimals may come as text; either decimal separator is read
        QString s = v.toString().trimmed();
        s.replace(u',', u'.');
        out = s.toDouble(&ok);
    }
    if (!ok || !std::isfinite(out)) {
        why = QStringLiteral("«%1» не число").arg(v.toString().trimmed());
        return false;
    }
    return true;
}

QByteArray floatText(double d)
{
    // the shortest text that reads back as the same double
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// The value as its text, as a data-aware field gives it: dates and times in ISO form (the target
// reads them back whatever its date style), numbers in plain decimal.
QString valueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double: case QMetaType::Float: return QString::fromLatin1(floatText(v.toDouble()));
    default: return v.toString();
    }
}

// Appends one field of a COPY line; false with the reason when the value cannot travel.
bool appendValue(QByteArray& line, const QVariant& v, Travel travel, QString& why)
{
    if (v.isNull()) {
        line += "\\N";
        return true;
    }
    switch (travel) {
    case Travel::Integer: {
        long long n = 0;
        if (v.typeId() != QMetaType::QString || !v.toString().trimmed().isEmpty()) {
            if (!toInteger(v, n, why)) return false;
            line += QByteArray::number(n);
        } else {
            line += "\\N";   // an empty text is no number
        }
        return true;
    }
    case Travel::Float: {
        double d = 0;
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) {
            line += "\\N";
            return true;
        }
        if (!toFloat(v, d, why)) return false;
        line += floatText(d);
        return true;
    }
    case Travel::Text:
        appendEscaped(line, v.toString().toUtf8());
        return true;
    case Travel::TextOfValue: {
        const QString s = valueText(v).trimmed();
        if (s.isEmpty()) line += "\\N";
        else appendEscaped(line, s.toUtf8());
        return true;
    }
    }
    return true;
}

} // namespace

// --- the steps ---------------------------------------------------------------------------------

const std::vector<ImportStep>& importSteps()
{
    using T = Travel;
    static const std::vector<ImportStep> steps = [] {
        std::vector<ImportStep> s;
        ImportStep tabel{"H_TABEL", "accounts_dep.h_tabel", true, false, "accounts_dep.h_tabel_id_seq",
                         {{"id", T::Integer}, {"w_id", T::Integer}, {"month", T::Integer}, {"year", T::Integer},
                          {"smena", T::Integer}}};
        static const char* const days[] = {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11",
                                           "d12", "d13", "d14", "d15", "d16", "d17", "d18", "d19", "d20", "d21",
                                           "d22", "d23", "d24", "d25", "d26", "d27", "d28", "d29", "d30", "d31"};
        for (const char* d : days) tabel.columns.push_back({d, T::Integer});
        s.push_back(tabel);
        // items go through the izdel view into the enterprise goods; their keys are the goods' keys
        s.push_back({"IZDEL", "accounts_dep.izdel", true, true, "cmn_gds_and_srv.gds_and_srv_id_seq",
                     {{"id", T::Integer}, {"marka", T::Text}, {"nom", T::Text}, {"massa", T::Float}}});
        // no id in the source: the rows get new keys, in the source's own order
        s.push_back({"NOMENKL", "accounts_dep.nomenkl", false, false, nullptr,
                     {{"marka", T::Text}, {"nom", T::Text}}});
        s.push_back({"OPER", "accounts_dep.oper", true, true, "accounts_dep.oper_id_seq",
                     {{"id", T::Integer}, {"vid", T::Integer}, {"naimen", T::Integer}, {"cena", T::Float},
                      {"i_id", T::Integer}}});
        s.push_back({"VID_OPER", "accounts_dep.vid_oper", true, true, "accounts_dep.vid_oper_id_seq",
                     {{"id", T::Integer}, {"vid", T::Text}}});
        s.push_back({"WORKERS", "accounts_dep.workers", true, false, "accounts_dep.workers_id_seq",
                     {{"id", T::Integer}, {"fio", T::Text}, {"addr", T::Text}}});
        s.push_back({"smena", "accounts_dep.smena", true, false, "accounts_dep.smena_id_seq",
                     {{"id", T::Integer}, {"w_id", T::Integer}, {"i_id", T::Integer}, {"o_id", T::Integer},
                      {"kol_vo", T::Integer}, {"brak", T::Integer}, {"smena", T::Integer}, {"cena", T::Float},
                      {"color", T::Integer}, {"ok", T::Text}, {"data", T::TextOfValue}, {"time", T::TextOfValue},
                      {"vvod", T::TextOfValue}}});
        return s;
    }();
    return steps;
}

QString progressText(const QString& table, long long done, long long total)
{
    return table + QStringLiteral(": ") + QString::number(done) + QStringLiteral(" из ") + QString::number(total)
           + QStringLiteral(" записей");
}

QString ImportFailure::text() const
{
    QString where;
    if (table.isEmpty()) {
        where = QStringLiteral("Нет подключения к источнику данных");
    } else if (row > 0) {
        where = QStringLiteral("Таблица %1, запись %2 из %3").arg(table).arg(row).arg(rows);
        if (!legacyId.isEmpty()) where += QStringLiteral(" (ID %1)").arg(legacyId);
    } else {
        where = QStringLiteral("Таблица %1").arg(table);
    }
    return QStringLiteral("Импорт прерван, данные не изменены.\n") + withReason(where, reason);
}

// --- the legacy side ---------------------------------------------------------------------------

// The legacy database through the ODBC data source, for the life of the import.
class LegacySource {
public:
    LegacySource(const QString& dataSource, const QString& password)
    {
        static std::atomic<int> counter{0};
        name_ = QStringLiteral("legacy-import-%1").arg(counter++);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            fail(QString(), 0, 0, QString(),
                 QStringLiteral("не установлен драйвер ODBC библиотеки Qt (пакет libqt6sql6-odbc)"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
        db.setDatabaseName(dataSource);   // the data source's name: "DSN=Tabel"
        db.setPassword(password);
        if (!db.open())
            fail(QString(), 0, 0, QString(),
                 QStringLiteral("«%1»: %2").arg(dataSource, odbcReason(db.lastError())));
    }
    ~LegacySource()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    LegacySource(const LegacySource&) = delete;
    LegacySource& operator=(const LegacySource&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

// --- the copy ----------------------------------------------------------------------------------

// Rows of one table waiting for their COPY: the lines, and where each row starts for the hunt of
// a refused row.
struct LegacyImport::Batch {
    QByteArray copySql;      // COPY target (columns) FROM STDIN
    QByteArray data;
    std::vector<int> starts;
    std::vector<QString> ids;
    long long firstRow = 0;
    bool empty() const { return starts.empty(); }
    int size() const { return int(starts.size()); }
    QByteArray line(int i) const
    {
        const int end = i + 1 < size() ? starts[i + 1] : int(data.size());
        return data.mid(starts[i], end - starts[i]);
    }
    void clear()
    {
        data.clear();
        starts.clear();
        ids.clear();
    }
};

LegacyImport::LegacyImport(db::Connection& target, QString dataSource, QString password)
    : target_(target), dataSource_(std::move(dataSource)), password_(std::move(password))
{
}

void LegacyImport::run()
{
    LegacySource source(dataSource_, password_);
    QString table;
    try {
        db::Transaction tx(target_);
        for (const ImportStep& step : importSteps()) {
            table = QString::fromLatin1(step.source);
            copyStep(source, step);
        }
        for (const ImportStep& step : importSteps()) {
            table = QString::fromLatin1(step.target);
            moveSequence(step);
        }
        table.clear();
        tx.commit();
    } catch (const db::DbError& e) {
        // a statement of the import itself (clearing, moving a sequence, the commit) was refused
        fail(table.isEmpty() ? QStringLiteral("accounts_dep") : table, 0, 0, QString(), e.message());
    }
}

void LegacyImport::copyStep(LegacySource& source, const ImportStep& step)
{
    const QString table = QString::fromLatin1(step.source);
    const QString target = QString::fromLatin1(step.target);

    QSqlQuery q(source.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        fail(table, 0, 0, QString(), odbcReason(q.lastError()));
    const long long total = q.value(0).toLongLong();
    q.finish();

    // id order as the legacy program read them; a driver that cannot sort (mdbtools) gives its own order
    const QString select = QStringLiteral("SELECT * FROM ") + table;
    if (!step.byId || !q.exec(select + QStringLiteral(" ORDER BY id"))) {
        q = QSqlQuery(source.db());
        q.setForwardOnly(true);
        if (!q.exec(select)) fail(table, 0, total, QString(), odbcReason(q.lastError()));
    }

    // source fields by name, without regard to case
    const QSqlRecord record = q.record();
    std::vector<int> fields;
    QStringList names;
    for (const ColumnCopy& c : step.columns) {
        int found = -1;
        for (int i = 0; i < record.count() && found < 0; ++i)
            if (record.fieldName(i).compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) found = i;
        if (found < 0) fail(table, 0, total, QString(), QStringLiteral("нет поля %1").arg(QString::fromLatin1(c.name)));
        fields.push_back(found);
        names << QString::fromLatin1(c.name);
    }
    const int idField = step.byId ? fields[0] : -1;

    // clear the target; the reserved rows of the hourly works stay unless the legacy rows bring their ids
    QString clear = QStringLiteral("delete from ") + target + QStringLiteral(" where id>0");
    if (step.reservedRows) clear += QStringLiteral(" and id not in (7777, 7778)");
    target_.execute(clear);

    Batch batch;
    batch.copySql = (QStringLiteral("COPY ") + target + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                     + QStringLiteral(") FROM STDIN"))
                        .toUtf8();
    batch.firstRow = 1;
    long long k = 0;
    QString why;
    while (q.next()) {
        ++k;
        const int start = int(batch.data.size());
        QString id;
        if (idField >= 0) id = q.value(idField).toString();
        for (size_t c = 0; c < fields.size(); ++c) {
            if (c) batch.data += '\t';
            if (!appendValue(batch.data, q.value(fields[c]), step.columns[c].travel, why))
                fail(table, k, total, id, QStringLiteral("поле %1: %2").arg(names[int(c)], why));
        }
        batch.data += '\n';
        if (step.reservedRows && isReserved(id.toLongLong())) {
            // the legacy row takes the place of the reserved one: send the rows before it, remove
            // the reserved row, and let this row open the next batch
            const QByteArray line = batch.data.mid(start);
            batch.data.truncate(start);
            flush(step, batch, total);
            target_.execute(QStringLiteral("delete from %1 where id=%2").arg(target, id));
            batch.data = line;
            batch.firstRow = k;
            batch.starts.push_back(0);
        } else {
            batch.starts.push_back(start);
        }
        batch.ids.push_back(id);
        if (batch.size() >= batchRows_) {
            flush(step, batch, total);
            batch.firstRow = k + 1;
            if (progress_) progress_(progressText(table, k, total));
        }
    }
    if (q.lastError().type() != QSqlError::NoError)
        fail(table, k + 1, total, QString(), odbcReason(q.lastError()));
    if (!batch.empty()) {
        flush(step, batch, total);
        if (progress_) progress_(progressText(table, k, total));
    }
}

void LegacyImport::flush(const ImportStep& step, Batch& batch, long long total)
{
    if (batch.empty()) return;
    const QString table = QString::fromLatin1(step.source);
    QString reason;
    {
        db::Transaction batchScope(target_);   // a savepoint: a refused batch is undone alone
        try {
            copyData(batch.copySql, batch.data);
            batchScope.commit();
            batch.clear();
            return;
        } catch (const db::DbError& e) {
            reason = e.message();
        }
    }
    // Find the refused row: send the batch's rows one by one; the first the database refuses is it.
    for (int i = 0; i < batch.size(); ++i) {
        db::Transaction rowScope(target_);
        try {
            copyData(batch.copySql, batch.line(i));
            rowScope.commit();
        } catch (const db::DbError& e) {
            fail(table, batch.firstRow + i, total, batch.ids[i], e.message());
        }
    }
    fail(table, batch.firstRow, total, batch.ids.front(), reason);
}

void LegacyImport::copyData(const QByteArray& copySql, const QByteArray& data)
{
    pg_conn* c = target_.raw();
    if (!c) throw db::DbError(QStringLiteral("Подключение к БД отсутствует"), QStringLiteral("08003"));
    PGresult* r = PQexec(c, copySql.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        db::throwIfFailed(c, r);
        PQclear(r);
        throw db::DbError(QStringLiteral("COPY не начат"));
    }
    PQclear(r);
    bool sent = PQputCopyData(c, data.constData(), int(data.size())) == 1;
    sent = PQputCopyEnd(c, sent ? nullptr : "не удалось передать строки") == 1 && sent;
    PGresult* result = PQgetResult(c);
    while (PGresult* more = PQgetResult(c)) PQclear(more);
    db::throwIfFailed(c, result);
    PQclear(result);
    if (!sent) throw db::DbError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), QStringLiteral("08006"));
}

void LegacyImport::moveSequence(const ImportStep& step)
{
    if (!step.sequence) return;
    // The next key the program draws comes after every copied one. The reserved keys are left out
    // where the table has them: its key generator steps over them anyway.
    const QString target = QString::fromLatin1(step.target);
    const QString where = step.reservedRows ? QStringLiteral(" where id not in (7777, 7778)") : QString();
    target_.execute(QStringLiteral("select setval('%1', m::bigint) from (select max(id) as m from %2%3) s where m > 0")
                        .arg(QString::fromLatin1(step.sequence), target, where));
}

} // namespace maintenance
