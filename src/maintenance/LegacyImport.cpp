#include "LegacyImport.h"

#include "platform/db/Connection.h"
#include "platform/db/CopyIn.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace maintenance {

namespace {

constexpr long long kReserved[] = {7777, 7778}; // kinds, operations and items of the hourly works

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
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void appendInteger(QByteArray& out, long long n)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr - buf);
}

void appendFloat(QByteArray& out, double d)
{
    // the shortest text that reads back as the same double
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr - buf);
}

void appendDate(QByteArray& out, const QDate& d)
{
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    out.append(buf, n);
}

void appendTime(QByteArray& out, const QTime& t)
{
    char buf[16];
    const int n = t.msec() ? std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec())
                           : std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    out.append(buf, n);
}

bool isIntegerType(int t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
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
        QByteArray text;
        appendFloat(text, d);
        why = QStringLiteral("«%1» не целое число").arg(QString::fromLatin1(text));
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

// Appends the value as its text, as a data-aware field gives it: dates and times in ISO form (the
// target reads them back whatever its date style), numbers in plain decimal; an empty text is no
// value.
void appendValueText(QByteArray& out, const QVariant& v)
{
    const qsizetype start = out.size();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) break;
        appendDate(out, dt.date());
        out += ' ';
        appendTime(out, dt.time());
        break;
    }
    case QMetaType::QDate:
        if (v.toDate().isValid()) appendDate(out, v.toDate());
        break;
    case QMetaType::QTime:
        if (v.toTime().isValid()) appendTime(out, v.toTime());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        appendFloat(out, v.toDouble());
        break;
    default:
        if (isIntegerType(v.typeId())) appendInteger(out, v.toLongLong());
        else appendEscaped(out, v.toString().trimmed().toUtf8());
    }
    if (out.size() == start) out += "\\N";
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
            appendInteger(line, n);
        } else {
            line += "\\N"; // an empty text is no number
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
        appendFloat(line, d);
        return true;
    }
    case Travel::Text:
        appendEscaped(line, v.toString().toUtf8());
        return true;
    case Travel::TextOfValue:
        appendValueText(line, v);
        return true;
    }
    return true;
}

// Every date-time read from the source asks the C library for the local zone, and with TZ unset it
// looks at /etc/localtime's file again on every call: two file look-ups per shift record. For the
// import the same zone is named explicitly, which the library reads once.
class LocalZoneNamed {
public:
    LocalZoneNamed() : named_(!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
    {
        if (named_) {
            qputenv("TZ", ":/etc/localtime");
            tzset();
        }
    }
    ~LocalZoneNamed()
    {
        if (named_) {
            qunsetenv("TZ");
            tzset();
        }
    }
    LocalZoneNamed(const LocalZoneNamed&) = delete;
    LocalZoneNamed& operator=(const LocalZoneNamed&) = delete;

private:
    bool named_;
};

} // namespace

// --- the steps ---------------------------------------------------------------------------------

namespace {
// The step copies into a staging table the server puts in place at the end.
bool staged(const ImportStep& step) { return QByteArray(step.target).startsWith("accounts_dep.import_"); }
} // namespace

const std::vector<ImportStep>& importSteps()
{
    using T = Travel;
    static const std::vector<ImportStep> steps = [] {
        std::vector<ImportStep> s;
        // the timesheet and the records are the server's to write: they are copied beside it and put
        // in place by accounts_dep.import_apply() once everything is in
        ImportStep tabel{
            "H_TABEL", "accounts_dep.import_h_tabel",
            true,      false,
            nullptr,   {{"id", T::Integer}, {"w_id", T::Integer}, {"month", T::Integer}, {"year", T::Integer}, {"smena", T::Integer}}};
        static const char* const days[] = {"d1",  "d2",  "d3",  "d4",  "d5",  "d6",  "d7",  "d8",  "d9",  "d10", "d11",
                                           "d12", "d13", "d14", "d15", "d16", "d17", "d18", "d19", "d20", "d21", "d22",
                                           "d23", "d24", "d25", "d26", "d27", "d28", "d29", "d30", "d31"};
        for (const char* d : days) tabel.columns.push_back({d, T::Integer});
        s.push_back(tabel);
        // items go through the izdel view into the enterprise goods; their keys are the goods' keys
        s.push_back({"IZDEL",
                     "accounts_dep.izdel",
                     true,
                     true,
                     "cmn_gds_and_srv.gds_and_srv_id_seq",
                     {{"id", T::Integer}, {"marka", T::Text}, {"nom", T::Text}, {"massa", T::Float}}});
        // no id in the source: the rows get new keys, in the source's own order
        s.push_back({"NOMENKL", "accounts_dep.nomenkl", false, false, nullptr, {{"marka", T::Text}, {"nom", T::Text}}});
        s.push_back({"OPER",
                     "accounts_dep.oper",
                     true,
                     true,
                     "accounts_dep.oper_id_seq",
                     {{"id", T::Integer}, {"vid", T::Integer}, {"naimen", T::Integer}, {"cena", T::Float}, {"i_id", T::Integer}}});
        s.push_back(
            {"VID_OPER", "accounts_dep.vid_oper", true, true, "accounts_dep.vid_oper_id_seq", {{"id", T::Integer}, {"vid", T::Text}}});
        s.push_back({"WORKERS",
                     "accounts_dep.workers",
                     true,
                     false,
                     "accounts_dep.workers_id_seq",
                     {{"id", T::Integer}, {"fio", T::Text}, {"addr", T::Text}}});
        s.push_back({"smena",
                     "accounts_dep.import_smena",
                     true,
                     false,
                     nullptr,
                     {{"id", T::Integer},
                      {"w_id", T::Integer},
                      {"i_id", T::Integer},
                      {"o_id", T::Integer},
                      {"kol_vo", T::Integer},
                      {"brak", T::Integer},
                      {"smena", T::Integer},
                      {"cena", T::Float},
                      {"color", T::Integer},
                      {"ok", T::Text},
                      {"data", T::TextOfValue},
                      {"time", T::TextOfValue},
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
    LegacySource()
    {
        static std::atomic<int> counter{0};
        name_ = QStringLiteral("legacy-import-%1").arg(counter++);
    }
    void open(const QString& dataSource, const QString& password)
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            fail(QString(), 0, 0, QString(), QStringLiteral("не установлен драйвер ODBC библиотеки Qt (пакет libqt6sql6-odbc)"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
        db.setDatabaseName(dataSource); // a bare name is the data source: "DSN=Tabel"
        db.setPassword(password);
        if (!db.open()) fail(QString(), 0, 0, QString(), QStringLiteral("«%1»: %2").arg(dataSource, odbcReason(db.lastError())));
    }
    ~LegacySource()
    {
        if (!QSqlDatabase::contains(name_)) return;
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


// The rows of one legacy table in reading order, each as a line of COPY text.
class LegacyImport::Rows {
public:
    Rows(LegacySource& source, const ImportStep& step, long long total) : step_(step), total_(total)
    {
        table_ = QString::fromLatin1(step.source);
        q_ = QSqlQuery(source.db());
        q_.setForwardOnly(true);
        // id order as the legacy program read them; a driver that cannot sort (mdbtools) gives its own
        const QString select = QStringLiteral("SELECT * FROM ") + table_;
        if (!step.byId || !q_.exec(select + QStringLiteral(" ORDER BY id"))) {
            q_ = QSqlQuery(source.db());
            q_.setForwardOnly(true);
            if (!q_.exec(select)) fail(table_, 0, total, QString(), odbcReason(q_.lastError()));
        }
        // source fields by name, without regard to case
        const QSqlRecord record = q_.record();
        for (const ColumnCopy& c : step.columns) {
            int found = -1;
            for (int i = 0; i < record.count() && found < 0; ++i)
                if (record.fieldName(i).compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) found = i;
            if (found < 0) fail(table_, 0, total, QString(), QStringLiteral("нет поля %1").arg(QString::fromLatin1(c.name)));
            fields_.push_back(found);
        }
    }

    // Appends the next row's line to `out`; false after the last row.
    bool next(QByteArray& out)
    {
        if (!q_.next()) {
            if (q_.lastError().type() != QSqlError::NoError) fail(table_, row_ + 1, total_, QString(), odbcReason(q_.lastError()));
            return false;
        }
        ++row_;
        if (step_.byId) id_ = q_.value(fields_[0]);
        QString why;
        for (size_t c = 0; c < fields_.size(); ++c) {
            if (c) out += '\t';
            if (!appendValue(out, q_.value(fields_[c]), step_.columns[c].travel, why))
                fail(table_, row_, total_, id(), QStringLiteral("поле %1: %2").arg(QString::fromLatin1(step_.columns[c].name), why));
        }
        out += '\n';
        return true;
    }
    long long row() const { return row_; } // 1-based number of the row last read
    QString id() const { return id_.toString(); } // its legacy id ("" without ids)
    long long idValue() const { return id_.toLongLong(); }
    // a legacy row with the key of a reserved row of the target
    bool reserved() const { return step_.reservedRows && isReserved(idValue()); }

private:
    const ImportStep& step_;
    QString table_;
    long long total_;
    QSqlQuery q_;
    std::vector<int> fields_;
    long long row_ = 0;
    QVariant id_;
};

LegacyImport::LegacyImport(db::Connection& target, QString dataSource, QString password)
    : target_(target), dataSource_(std::move(dataSource)), password_(std::move(password))
{}

LegacyImport::~LegacyImport() = default;

void LegacyImport::run()
{
    LocalZoneNamed zone;
    LegacySource source;
    source.open(dataSource_, password_);
    QString table;
    try {
        db::Transaction tx(target_);
        target_.execute(QStringLiteral("select accounts_dep.import_begin()"));
        for (const ImportStep& step : importSteps()) {
            table = QString::fromLatin1(step.source);
            copyStep(source, step);
        }
        table = QStringLiteral("accounts_dep.smena");
        target_.execute(QStringLiteral("select accounts_dep.import_apply()"));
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

QByteArray LegacyImport::copySql(const ImportStep& step)
{
    QStringList names;
    for (const ColumnCopy& c : step.columns) names << QString::fromLatin1(c.name);
    return (QStringLiteral("COPY ") + QString::fromLatin1(step.target) + QStringLiteral(" (") + names.join(QStringLiteral(", "))
            + QStringLiteral(") FROM STDIN"))
        .toUtf8();
}

void LegacyImport::tell(const ImportStep& step, long long done, long long total)
{
    if (progress_) progress_(progressText(QString::fromLatin1(step.source), done, total));
}

void LegacyImport::removeReserved(const ImportStep& step, long long id)
{
    // the legacy row takes the place of the reserved one (deleted through the server, as every
    // deletion of the reference data)
    target_.execute(QStringLiteral("select accounts_dep.delete_rows($1, 'id', array[$2::text])"), {QString::fromLatin1(step.target), id});
}

void LegacyImport::copyStep(LegacySource& source, const ImportStep& step)
{
    const QString table = QString::fromLatin1(step.source);
    long long total = 0;
    {
        QSqlQuery q(source.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next()) fail(table, 0, 0, QString(), odbcReason(q.lastError()));
        total = q.value(0).toLongLong();
    }
    auto rows = std::make_unique<Rows>(source, step, total);

    // clear the target (the staging tables are empty already); the reserved rows of the hourly works
    // stay unless the legacy rows bring their ids
    if (!staged(step)) target_.execute(QStringLiteral("select accounts_dep.import_clear($1)"), {QString::fromLatin1(step.target)});

    // The fast way: the whole table in one stream. Only when the server refuses it is the table read
    // again in batches, to find the refused row.
    QString refused;
    {
        db::Transaction tableScope(target_);
        try {
            auto copy = std::make_unique<db::CopyIn>(target_, copySql(step));
            QByteArray buffer;
            while (true) {
                const qsizetype start = buffer.size();
                if (!rows->next(buffer)) break;
                if (rows->reserved()) {
                    const QByteArray line = buffer.mid(start);
                    buffer.truncate(start);
                    copy->put(buffer);
                    copy->finish();
                    copy.reset();
                    removeReserved(step, rows->idValue());
                    copy = std::make_unique<db::CopyIn>(target_, copySql(step));
                    buffer = line;
                }
                if (buffer.size() >= 256 * 1024) {
                    copy->put(buffer);
                    buffer.clear();
                }
                if (rows->row() % batchRows_ == 0) {
                    copy->put(buffer);
                    buffer.clear();
                    tell(step, rows->row(), total);
                }
            }
            copy->put(buffer);
            copy->finish();
            tableScope.commit();
            if (rows->row() % batchRows_ != 0) tell(step, rows->row(), total);
            return;
        } catch (const db::DbError& e) {
            refused = e.message();
        }
    }
    rows.reset(); // one statement at a time on the legacy side
    findRefusedRow(source, step, total, refused);
}

void LegacyImport::findRefusedRow(LegacySource& source, const ImportStep& step, long long total, const QString& reason)
{
    // Batches, each under a savepoint; within the batch the server refuses, row by row.
    const QString table = QString::fromLatin1(step.source);
    Rows rows(source, step, total);
    QByteArray data;
    std::vector<qsizetype> starts;
    std::vector<QString> ids;
    long long firstRow = 1;
    bool more = true;
    while (more) {
        data.clear();
        starts.clear();
        ids.clear();
        firstRow = rows.row() + 1;
        while (int(starts.size()) < batchRows_) {
            const qsizetype start = data.size();
            if (!rows.next(data)) {
                more = false;
                break;
            }
            if (rows.reserved()) removeReserved(step, rows.idValue());
            starts.push_back(start);
            ids.push_back(rows.id());
        }
        if (starts.empty()) break;
        QString batchError;
        {
            db::Transaction batchScope(target_);
            try {
                db::CopyIn copy(target_, copySql(step));
                copy.put(data);
                copy.finish();
                batchScope.commit();
                tell(step, rows.row(), total);
                continue;
            } catch (const db::DbError& e) {
                batchError = e.message();
            }
        }
        for (size_t i = 0; i < starts.size(); ++i) {
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : data.size();
            db::Transaction rowScope(target_);
            try {
                db::CopyIn copy(target_, copySql(step));
                copy.put(data.mid(starts[i], end - starts[i]));
                copy.finish();
                rowScope.commit();
            } catch (const db::DbError& e) {
                fail(table, firstRow + qsizetype(i), total, ids[i], e.message());
            }
        }
        fail(table, firstRow, total, ids.front(), batchError);
    }
    // every batch went through alone: say what the server said of the whole table
    fail(table, 0, total, QString(), reason);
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
