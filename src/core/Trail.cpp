/*
 * Reads the server's change trail into TrailRow values and turns them into text people read. Every
 * query selects the same column list, kColumns, so rows() can read any result by position.
 * recordHistory reads one record through the server's record_history function, while trailCount
 * and trailPage share filterWhere, so the total and the pages cover the same rows. trailPage pages
 * by key on (at, id): the caller passes back the last row's atText and id. trailActionText and
 * trailChangesText parse the before and after JSON, drop bookkeeping columns, and show captions
 * and values as the windows show them.
 */
#include "core/Trail.h"

#include "platform/db/Connection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>

namespace app {

namespace {

// The order here is the order rows() reads by index, so a column added or moved here must be moved
// there too. The epoch is scaled to milliseconds and cast to bigint for QDateTime, at::text keeps
// the server's full precision for the page key, and coalesce turns a missing client address or
// note into an empty string.
const char* const kColumns =
    "t.id, (extract(epoch from t.at) * 1000)::bigint, t.at::text, t.login, t.workstation, coalesce(host(t.client), ''), t.table_name,"
    " t.row_key, t.action, t.before::text, t.after::text, coalesce(t.note, '')";

std::vector<TrailRow> rows(const db::Result& r)
{
    std::vector<TrailRow> out;
    out.reserve(size_t(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        TrailRow row;
        row.id = r.integer(i, 0);
        // fromMSecsSinceEpoch gives the instant in this machine's local zone, whatever zone the
        // server wrote it in.
        row.at = QDateTime::fromMSecsSinceEpoch(r.integer(i, 1));
        // Never parsed: it goes back unchanged as $5 of trailPage, so the microseconds that the
        // millisecond value drops still order the pages exactly.
        row.atText = r.text(i, 2);
        row.login = r.text(i, 3);
        row.workstation = r.text(i, 4);
        row.client = r.text(i, 5);
        row.table = r.text(i, 6);
        row.key = r.text(i, 7);
        // Only the first character of the action column is kept; when raw gives a null pointer the
        // row is taken as an update.
        row.action = r.raw(i, 8) ? r.raw(i, 8)[0] : 'U';
        row.before = r.bytes(i, 9);
        row.after = r.bytes(i, 10);
        row.note = r.text(i, 11);
        out.push_back(std::move(row));
    }
    return out;
}

// Appends the four filter values as $1..$4 and returns the condition that names them, so a
// caller's own parameters must follow from $5. An empty login or table makes its test true, which
// is how empty means all. The text starts with a space because callers glue it straight after
// "where".
QString filterWhere(const TrailFilter& f, QVariantList& params)
{
    params << f.from << f.to << f.login << f.table;
    return QStringLiteral(
        " t.at >= $1::timestamptz and t.at < $2::timestamptz and ($3::text = '' or t.login = $3) and ($4::text = '' or t.table_name = $4)");
}

QString caption(const QString& column)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("data"), QStringLiteral("дата")},
        {QStringLiteral("smena"), QStringLiteral("смена")},
        {QStringLiteral("w_id"), QStringLiteral("работник")},
        {QStringLiteral("i_id"), QStringLiteral("изделие")},
        {QStringLiteral("o_id"), QStringLiteral("операция")},
        {QStringLiteral("kol_vo"), QStringLiteral("кол-во")},
        {QStringLiteral("brak"), QStringLiteral("брак")},
        {QStringLiteral("cena"), QStringLiteral("цена")},
        {QStringLiteral("time"), QStringLiteral("часы")},
        {QStringLiteral("color"), QStringLiteral("цвет")},
        {QStringLiteral("ok"), QStringLiteral("принято")},
        {QStringLiteral("vvod"), QStringLiteral("заведено")},
        {QStringLiteral("prize"), QStringLiteral("премия")},
        {QStringLiteral("id_p"), QStringLiteral("работник")},
        {QStringLiteral("id_o"), QStringLiteral("вид работы")},
        {QStringLiteral("id_nom"), QStringLiteral("группа")},
        {QStringLiteral("d_date"), QStringLiteral("дата")},
        {QStringLiteral("cnt"), QStringLiteral("часы")},
        {QStringLiteral("price"), QStringLiteral("цена")},
        {QStringLiteral("i_holiday"), QStringLiteral("выходной")},
        {QStringLiteral("i_night"), QStringLiteral("ночь")},
        {QStringLiteral("i_smena"), QStringLiteral("смена")},
        {QStringLiteral("i_mnth"), QStringLiteral("месяц")},
        {QStringLiteral("i_year"), QStringLiteral("год")},
        {QStringLiteral("o_id"), QStringLiteral("операция")},
        {QStringLiteral("norma"), QStringLiteral("норма")},
        {QStringLiteral("vid"), QStringLiteral("вид операции")},
        {QStringLiteral("naimen"), QStringLiteral("вид продукции")},
        {QStringLiteral("cena_new"), QStringLiteral("цена")},
        {QStringLiteral("fio"), QStringLiteral("ФИО")},
        {QStringLiteral("s_staffpos_hl"), QStringLiteral("подразделение")},
        {QStringLiteral("s_caption"), QStringLiteral("наименование")},
        {QStringLiteral("massa"), QStringLiteral("коробки")},
        {QStringLiteral("id_class_item"), QStringLiteral("группа")},
        {QStringLiteral("b_excluded"), QStringLiteral("не используется")},
        {QStringLiteral("kind"), QStringLiteral("вид дня")},
        {QStringLiteral("note"), QStringLiteral("примечание")},
        {QStringLiteral("source"), QStringLiteral("постановление")},
        {QStringLiteral("value"), QStringLiteral("значение")},
        {QStringLiteral("full_name"), QStringLiteral("ФИО")},
        {QStringLiteral("role"), QStringLiteral("роль")},
        {QStringLiteral("enabled"), QStringLiteral("вход разрешён")},
        {QStringLiteral("password"), QStringLiteral("пароль")},
        {QStringLiteral("d"), QStringLiteral("дата сборки")},
        {QStringLiteral("t"), QStringLiteral("время сборки")},
        {QStringLiteral("year"), QStringLiteral("год")},
        {QStringLiteral("month"), QStringLiteral("месяц")},
        {QStringLiteral("closed_by"), QStringLiteral("закрыл")},
        {QStringLiteral("day"), QStringLiteral("день")},
        {QStringLiteral("name"), QStringLiteral("настройка")},
    };
    // A column with no caption is shown under its own name, so "foo" stays "foo".
    return captions.value(column, column);
}

// Columns that carry only the enterprise system's bookkeeping, or repeat the row's key.
bool noise(const QString& column)
{
    static const QStringList skipped = {QStringLiteral("id"),         QStringLiteral("id_doc"),        QStringLiteral("id_doc_item"),
                                        QStringLiteral("id_gds_use"), QStringLiteral("f_gds_qty_use"), QStringLiteral("id_cons_use"),
                                        QStringLiteral("closed_at"),  QStringLiteral("created"),       QStringLiteral("edited"),
                                        QStringLiteral("client_id")};
    // Matching is exact and case-sensitive, as QStringList::contains is by default.
    return skipped.contains(column);
}

// Formats one JSON value for the trail text. A missing or null value becomes a dash, so a column
// absent from after reads "—". Strings are trimmed, and dates and timestamps are reformatted;
// booleans become да or нет. Numbers are printed with up to 15 significant digits, so 12.5 stays
// "12.5" and 10 stays "10".
QString valueText(const QString& column, const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull()) return QStringLiteral("—");
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        // the acceptance mark as the work window reads it
        if (column == u"ok") return s == u"ok" || s == u"да" ? QStringLiteral("да") : QStringLiteral("нет");
        // dates and times as the program shows them, not as the server writes them in JSON
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        // Not anchored at the end, so fractions of a second and a zone offset may follow the
        // seconds. The left(19) below cuts them off: "YYYY-MM-DDTHH:MM:SS.ffffff+hh:mm" keeps only
        // its first 19 characters, and the time is shown as written, without converting the zone.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}"));
        // Anchored at both ends, so only a bare date takes this branch, and it is shown as
        // day.month.year.
        if (date.match(s).hasMatch()) return QDate::fromString(s, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
        if (stamp.match(s).hasMatch())
            return QDateTime::fromString(s.left(19), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        return s;
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("да") : QStringLiteral("нет");
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// An empty array gives an empty object without parsing. Text that is not a JSON object gives an
// empty object too, because fromJson then returns a document whose object() is empty, so callers
// see no columns rather than an error.
QJsonObject object(const QByteArray& json) { return json.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(json).object(); }

} // namespace

std::vector<TrailRow> recordHistory(db::Connection& c, const QString& table, qint64 id)
{
    // The alias t is required, since kColumns names every column as t.… The id is passed as
    // decimal text.
    return rows(c.exec(QStringLiteral("select %1 from accounts_dep.record_history($1, $2) t").arg(QLatin1String(kColumns)),
                       {table, QString::number(id)}));
}

qint64 trailCount(db::Connection& c, const TrailFilter& f)
{
    QVariantList params;
    const QString where = filterWhere(f, params);
    // Shares filterWhere with trailPage, so the count is the number of rows the pages will return
    // in total; the single cell is read at row 0, column 0.
    return c.exec(QStringLiteral("select count(*) from accounts_dep.change_log t where") + where, params).integer(0, 0);
}

// Key paging: it returns rows strictly after (afterAt, afterId) in (at, id) order, so each page
// starts where the last ended without an offset, and rows with equal at are split by id.
std::vector<TrailRow> trailPage(db::Connection& c, const TrailFilter& f, const QString& afterAt, qint64 afterId, int limit)
{
    QVariantList params;
    const QString where = filterWhere(f, params);
    // The first page passes an empty afterAt, so `from` becomes $5; with afterId 0 that page
    // starts at the first row at or after `from` with an id above 0. Later pages pass the last
    // row's atText and id, say id 57, and the next page begins with the row after 57, even if it
    // has the same time. afterId becomes $6 and limit becomes $7.
    params << (afterAt.isEmpty() ? QVariant(f.from) : QVariant(afterAt)) << afterId << limit;
    return rows(c.exec(QStringLiteral("select %1 from accounts_dep.change_log t where%2 and (t.at, t.id) > ($5::timestamptz, $6::bigint)"
                                      " order by t.at, t.id limit $7")
                           .arg(QLatin1String(kColumns), where),
                       params));
}

// Lists the distinct logins in ascending order. Each step of the recursion asks for the smallest
// login greater than the previous one and yields null when none is left. That null stops the
// recursion, and the final filter drops it. Null logins never appear: the > test skips them, and
// they sort after every real login.
QStringList trailLogins(db::Connection& c)
{
    // one probe of the index per person, however long the trail
    const db::Result r =
        c.exec(QStringLiteral("with recursive l(login) as ("
                              " (select login from accounts_dep.change_log order by login limit 1)"
                              " union all"
                              " select (select t.login from accounts_dep.change_log t where t.login > l.login order by t.login limit 1)"
                              " from l where l.login is not null)"
                              " select login from l where login is not null"),
               {});
    QStringList out;
    for (int i = 0; i < r.rows(); ++i) out << r.text(i, 0);
    return out;
}

QString trailTableCaption(const QString& table)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("accounts_dep.smena"), QStringLiteral("Сдельные работы")},
        {QStringLiteral("accounts_dep.fatigue"), QStringLiteral("Хоз. работы и ср. сдельная")},
        {QStringLiteral("accounts_dep.norm"), QStringLiteral("Нормы и цены")},
        {QStringLiteral("accounts_dep.oper"), QStringLiteral("Операции изделий")},
        {QStringLiteral("accounts_dep.vid_oper"), QStringLiteral("Виды операций")},
        {QStringLiteral("accounts_dep.person"), QStringLiteral("Работники")},
        {QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("Изделия")},
        {QStringLiteral("cmn_classifier.item"), QStringLiteral("Ном. группы")},
        {QStringLiteral("accounts_dep.calendar_year"), QStringLiteral("Производственный календарь (год)")},
        {QStringLiteral("accounts_dep.calendar_day"), QStringLiteral("Производственный календарь (день)")},
        {QStringLiteral("accounts_dep.settings"), QStringLiteral("Настройки")},
        {QStringLiteral("accounts_dep.ver"), QStringLiteral("Версия программы")},
        {QStringLiteral("accounts_dep.account"), QStringLiteral("Пользователи")},
        {QStringLiteral("accounts_dep.closed_month"), QStringLiteral("Закрытые месяцы")},
    };
    // An unknown table is shown under its own name.
    return captions.value(table, table);
}

QStringList trailTables()
{
    // Names the same fourteen tables as trailTableCaption, in the same order. A table added to one
    // list needs its entry in the other, or it shows under its raw name.
    return {QStringLiteral("accounts_dep.smena"),          QStringLiteral("accounts_dep.fatigue"),
            QStringLiteral("accounts_dep.norm"),           QStringLiteral("accounts_dep.oper"),
            QStringLiteral("accounts_dep.vid_oper"),       QStringLiteral("accounts_dep.person"),
            QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("cmn_classifier.item"),
            QStringLiteral("accounts_dep.calendar_year"),  QStringLiteral("accounts_dep.calendar_day"),
            QStringLiteral("accounts_dep.settings"),       QStringLiteral("accounts_dep.ver"),
            QStringLiteral("accounts_dep.account"),        QStringLiteral("accounts_dep.closed_month")};
}

// Inserts and deletes are named by the action alone. An update of a smena record whose before
// holds only the ok column counts as an acceptance: an after value of "ok" or "да" reads принято,
// and anything else, a missing value included, reads as the mark removed. Any other update reads
// изменено.
QString trailActionText(const TrailRow& row)
{
    if (row.action == 'I') return QStringLiteral("добавлено");
    if (row.action == 'D') return QStringLiteral("удалено");
    if (row.table == u"accounts_dep.smena") {
        const QJsonObject before = object(row.before);
        if (before.size() == 1 && before.contains(QStringLiteral("ok"))) {
            const QString ok = object(row.after).value(QStringLiteral("ok")).toString().trimmed();
            return ok == u"ok" || ok == u"да" ? QStringLiteral("принято") : QStringLiteral("снята отметка о приёме");
        }
    }
    return QStringLiteral("изменено");
}

namespace {
// What the server noted of a change, after it: "…; цена 20 (день отмечен выходным вручную)".
QString withNote(const QString& changes, const QString& note)
{
    // With an empty note the text is returned as it is, without brackets.
    return note.isEmpty() ? changes : changes + QStringLiteral(" (") + note + u')';
}
} // namespace

// For an update it walks before's columns, which QJsonObject keeps sorted by key, and pairs each
// with after. Before {"brak":0,"cena":20} and after {"brak":1,"cena":25} give "брак: 0 → 1; цена:
// 20 → 25". For an insert it lists after and for a delete it lists before; in both cases columns
// listed in noise are skipped.
QString trailChangesText(const TrailRow& row)
{
    QStringList parts;
    if (row.action == 'U') {
        const QJsonObject before = object(row.before), after = object(row.after);
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!noise(it.key()))
                parts << caption(it.key()) + QStringLiteral(": ") + valueText(it.key(), it.value()) + QStringLiteral(" → ")
                             + valueText(it.key(), after.value(it.key()));
        return withNote(parts.join(QStringLiteral("; ")), row.note);
    }
    // 'I' reads after; any other action that reaches here, 'D' included, reads before.
    const QJsonObject whole = object(row.action == 'I' ? row.after : row.before);
    for (auto it = whole.begin(); it != whole.end(); ++it)
        if (!noise(it.key()) && !it.value().isNull()) parts << caption(it.key()) + u' ' + valueText(it.key(), it.value());
    return withNote(parts.join(QStringLiteral(", ")), row.note);
}

} // namespace app
