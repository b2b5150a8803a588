/*
 * Answers each shop-floor request over the caller's own database connection and turns the result
 * into the JSON object a page reads. Every failure becomes an object built by problem(): "error"
 * with a Russian message, plus "field" naming the box at fault when there is one. Saving and
 * undoing catch database errors and pass them through refusalText(), and saveRecord also uses
 * passingFailure() to mark a retryable failure with "again". Most checks, prices and statements
 * come from the desktop core (app::), so page and desktop agree. Amounts cross as text in the
 * desktop's price format, never as JSON numbers.
 */
#include "web/ShopFloor.h"

#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "core/PayLines.h"
#include "core/ShiftRecord.h"
#include "core/WorkState.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QJsonArray>
#include <QUuid>

namespace web {

namespace {

// Builds the error answer; "field" is added only when a box is named, so a general refusal has no
// "field" key.
QJsonObject problem(const QString& message, const QString& field = QString())
{
    QJsonObject o{{QStringLiteral("error"), message}};
    if (!field.isEmpty()) o.insert(QStringLiteral("field"), field);
    return o;
}

// Maps the desktop check's field to the key of the page's box, so a refusal can point at it; an
// unlisted value gives an empty name, which problem() then leaves out.
QString fieldName(app::EntryField f)
{
    switch (f) {
    case app::EntryField::Worker:
        return QStringLiteral("worker");
    case app::EntryField::Operation:
        return QStringLiteral("operation");
    case app::EntryField::Quantity:
        return QStringLiteral("quantity");
    case app::EntryField::Rejects:
        return QStringLiteral("rejects");
    case app::EntryField::Colour:
        return QStringLiteral("colour");
    case app::EntryField::Hours:
        return QStringLiteral("hours");
    }
    return QString();
}

// An amount of the database's numeric(_, 2) ("-12.30") in kopecks.
qint64 kopecksOf(const QString& text)
{
    // Parses text rather than a double so no cent is lost. The sign is taken apart before the
    // digits because "-0.50" would lose it in toLongLong("-0"): traced, whole is "0", part "50", k
    // is 50, and the result is -50. For "5.1", part is "1"+"00" cut to "10", giving 510; for "7",
    // part is "00", giving 700.
    const QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    const QString whole = t.section(u'.', 0, 0).remove(u'-'), part = (t.section(u'.', 1, 1) + QStringLiteral("00")).left(2);
    const qint64 k = whole.toLongLong() * 100 + part.toLongLong();
    return negative ? -k : k;
}

// A price as the desktop writes it: 4 decimals, a point.
QString priceText(double v) { return app::storedPriceText(v); }

} // namespace

// Queried on the connection itself, so the answer is the database's own view of the login; the
// bound worker is looked up only for the worker role and is 0 unless exactly one row comes back.
Person whoIsLoggedIn(db::Connection& c)
{
    Person p;
    p.login = c.exec(QStringLiteral("select session_user::text"), {}).text(0, 0);
    p.privileged = app::rolesNotEnforced(c);
    p.role = app::connectedRole(c);
    if (p.role == Role::Worker) {
        const db::Result w = c.exec(QStringLiteral("select accounts_dep.my_worker()"), {});
        p.worker = w.rows() == 1 ? w.integer(0, 0) : 0;
    }
    return p;
}

QJsonObject shiftRecords(db::Connection& c, const QDate& date, int shift)
{
    // Shifts are numbered 1 to 4. A bad date or shift is refused before any statement runs.
    if (!date.isValid() || shift < 1 || shift > 4) return problem(QStringLiteral("Неверная дата или смена."));
    // the work window's own statement, as it lists a shift
    db::Query q(&c);
    // Shift 1 has a statement of its own; the others share one that takes the shift number.
    q.setSqlLines(shift == 1 ? app::sql::firstShiftRecords : app::sql::otherShiftRecords(shift));
    q.paramByName(QStringLiteral("data")).setType(db::ParamType::DateTime);
    // The statement's date parameter is a timestamp, so the day is sent at midnight.
    q.paramByName(QStringLiteral("data")).setValue(QDateTime(date, QTime(0, 0)));
    q.paramByName(QStringLiteral("ok")).setType(db::ParamType::Text);
    q.paramByName(QStringLiteral("ok")).setValue(QStringLiteral("ta"));
    q.open();
    QJsonArray rows;
    for (q.first(); !q.eof(); q.next()) {
        auto f = [&](const char* name) { return q.fieldByName(QString::fromLatin1(name)); };
        // A record counts as accepted when its trimmed "ok" column reads "ok" or "да"; anything
        // else, blank included, shows as not accepted.
        const QString ok = f("ok").asString().trimmed();
        rows.append(QJsonObject{
            {QStringLiteral("id"), f("id").asInteger()},
            {QStringLiteral("worker"), f("w_id").asInteger()},
            {QStringLiteral("workerName"), f("fio").asString().trimmed()},
            {QStringLiteral("operation"), f("o_id").asInteger()},
            {QStringLiteral("item"), f("marka").asString().trimmed()},
            {QStringLiteral("kind"), f("vid").asString().trimmed()},
            {QStringLiteral("product"), f("nmn").asString().trimmed()},
            {QStringLiteral("quantity"), f("kol_vo").asInteger()},
            {QStringLiteral("rejects"), f("brak").asInteger()},
            {QStringLiteral("hours"), f("time").asInteger()},
            {QStringLiteral("colour"), f("color").asInteger()},
            {QStringLiteral("price"), priceText(f("cena").asFloat())},
            {QStringLiteral("sum"), f("summa").asString()},
            {QStringLiteral("accepted"), ok == u"ok" || ok == u"да"},
        });
    }
    QJsonObject o{
        {QStringLiteral("records"), rows}, {QStringLiteral("date"), date.toString(Qt::ISODate)}, {QStringLiteral("shift"), shift}};
    // "closed" is present only when the date falls in a closed month, carrying the refusal
    // message; the listing itself is still returned.
    if (const std::optional<QString> closed = app::closedMonthRefusal(c, {date})) o.insert(QStringLiteral("closed"), *closed);
    return o;
}

QJsonObject findWorkers(db::Connection& c, const QString& text, int limit)
{
    // the name by the search boxes' key (case, ё, Latin look-alikes, spaces and hyphens aside), the
    // personnel number without its leading zeros ("029" is 29): a badge's number comes first
    const db::Result r =
        c.exec(QStringLiteral(
                   "select p.id, btrim(p.fio), coalesce(btrim(cp.s_code), ''),\n"
                   "       coalesce(accounts_dep.personnel_number_key(cp.s_code) = accounts_dep.personnel_number_key($1), false) as badge\n"
                   "  from accounts_dep.person p left join cmn_contractor.person cp on cp.id = p.id\n"
                   " where accounts_dep.search_matches($1, p.fio)\n"
                   "    or accounts_dep.personnel_number_key(cp.s_code) = accounts_dep.personnel_number_key($1)\n"
                   " order by 4 desc, p.fio, p.id limit $2"),
               {text.trimmed(), limit});
    // The badge column is false, not null, for a person with no contractor row, because of the
    // coalesce over the left join. Ordering by it descending puts exact personnel-number matches
    // above name matches.
    QJsonArray rows;
    for (int i = 0; i < r.rows(); ++i)
        rows.append(QJsonObject{{QStringLiteral("id"), r.integer(i, 0)},
                                {QStringLiteral("name"), r.text(i, 1)},
                                {QStringLiteral("number"), r.text(i, 2)},
                                {QStringLiteral("badge"), r.boolean(i, 3)}});
    return QJsonObject{{QStringLiteral("workers"), rows}};
}

QJsonObject findOperations(db::Connection& c, const QString& text, int limit)
{
    // every word typed somewhere in the item's mark or the kind of operation, by the search boxes'
    // key; an operation without a norm is listed too, said to have no price
    const db::Result r = c.exec(
        QStringLiteral("select oper.id, btrim(izdel.marka), btrim(vid_oper.vid), oper.naimen, min(norm.price), count(norm.o_id) = 0\n"
                       "  from accounts_dep.oper join accounts_dep.izdel on izdel.id = oper.i_id\n"
                       "  join accounts_dep.vid_oper on vid_oper.id = oper.vid left join accounts_dep.norm on norm.o_id = oper.id\n"
                       " where accounts_dep.search_matches($1, izdel.marka || ' ' || vid_oper.vid)\n"
                       " group by oper.id, izdel.marka, vid_oper.vid, oper.naimen\n"
                       " order by btrim(izdel.marka), btrim(vid_oper.vid), oper.naimen limit $2"),
        {text.simplified(), limit});
    // The left join to norm leaves one row per operation even without norms. count(norm.o_id)
    // counts only non-null matches, so 0 marks "noPrice", and min(price) is then null, which is
    // why "base" is sent empty. The search text is simplified, so runs of spaces between words
    // count as one.
    QJsonArray rows;
    for (int i = 0; i < r.rows(); ++i) {
        // The description comes from the same desktop helper as priceOf, so "paint" is judged on
        // identical text in both answers.
        const QString description = app::operationDescription(r.text(i, 1), r.text(i, 2), r.integer(i, 3));
        rows.append(QJsonObject{{QStringLiteral("id"), r.integer(i, 0)},
                                {QStringLiteral("description"), description},
                                {QStringLiteral("base"), r.boolean(i, 5) ? QString() : priceText(r.number(i, 4))},
                                {QStringLiteral("noPrice"), r.boolean(i, 5)},
                                {QStringLiteral("paint"), app::isPaintOperation(description)}});
    }
    return QJsonObject{{QStringLiteral("operations"), rows}};
}

Price priceOf(db::Connection& c, qint64 operation, const QDate& date, int shift, qint64 copyOf)
{
    const app::RecordChoice choice = app::readChoice(c, 0, operation, copyOf);
    Price p;
    // An empty operation text means the operation was not found; the default Price, with found
    // false, goes back and no price statement is run.
    if (choice.operationText.isEmpty()) return p;
    p.found = true;
    p.description = choice.operationText;
    p.paint = app::isPaintOperation(p.description);
    p.base = choice.lowestPrice.value_or(0);
    // noPrice is set when there is no lowest norm price; base then falls back to 0.
    p.noPrice = !choice.lowestPrice;
    // the server's own price, as the save will store it: the calendar's day off, the shift's factor;
    // a copy keeps the record's own price while its operation stays
    const db::Result r = c.execPrepared("price_preview",
                                        "select coalesce(accounts_dep.is_day_off($1), false),"
                                        " accounts_dep.piece_price($2, coalesce(accounts_dep.is_day_off($1), false), $3)",
                                        {date.isValid() ? QVariant(date) : QVariant(), operation, shift});
    p.dayOff = r.boolean(0, 0);
    // A price kept from the record being copied or changed wins over the computed one.
    p.price = choice.recordPrice ? *choice.recordPrice : r.number(0, 1);
    return p;
}

QJsonObject priceJson(const Price& p)
{
    // A missing operation is reported against the operation box so the page can ask for a new
    // choice.
    if (!p.found) return problem(QStringLiteral("Этой операции нет. Выберите операцию заново."), QStringLiteral("operation"));
    return QJsonObject{{QStringLiteral("base"), priceText(p.base)}, {QStringLiteral("price"), priceText(p.price)},
                       {QStringLiteral("dayOff"), p.dayOff},        {QStringLiteral("paint"), p.paint},
                       {QStringLiteral("noPrice"), p.noPrice},      {QStringLiteral("description"), p.description}};
}

RecordForm recordForm(const QJsonObject& b)
{
    // numbers may come as JSON numbers or as the boxes' texts
    auto text = [&](const char* k) {
        const QJsonValue v = b.value(QString::fromLatin1(k));
        // A JSON number is formatted with no decimals, so 12.7 becomes "13". A missing key gives
        // an empty string, which the desktop check then judges.
        return v.isDouble() ? QString::number(v.toDouble(), 'f', 0) : v.toString();
    };
    auto id = [&](const char* k) {
        const QJsonValue v = b.value(QString::fromLatin1(k));
        // A number is truncated toward zero, and a non-numeric string gives 0. Every id that is
        // absent or unreadable is therefore 0, which saveRecord refuses for worker and operation
        // and treats as "none" for id and copyOf.
        return v.isDouble() ? qint64(v.toDouble()) : v.toString().toLongLong();
    };
    RecordForm f;
    f.id = id("id");
    f.copyOf = id("copyOf");
    f.worker = id("worker");
    f.operation = id("operation");
    f.quantity = text("quantity");
    f.rejects = text("rejects");
    f.hours = text("hours");
    f.colour = text("colour");
    // Only an ISO date (yyyy-MM-dd) parses; anything else is an invalid QDate, refused by
    // saveRecord.
    f.date = QDate::fromString(b.value(QStringLiteral("date")).toString(), Qt::ISODate);
    // A missing shift reads as 0, which the shift range check refuses.
    f.shift = int(id("shift"));
    f.clientId = b.value(QStringLiteral("clientId")).toString().trimmed();
    return f;
}

QJsonObject saveRecord(db::Connection& c, const RecordForm& form)
{
    try {
        // The checks run in the order of the page's boxes, so the first missing box is the one
        // named.
        if (!form.date.isValid()) return problem(QStringLiteral("Укажите дату."), QStringLiteral("date"));
        if (form.shift < 1 || form.shift > 4) return problem(QStringLiteral("Укажите смену."), QStringLiteral("shift"));
        if (form.worker <= 0) return problem(app::kAllFieldsMessage, QStringLiteral("worker"));
        if (form.operation <= 0) return problem(app::kAllFieldsMessage, QStringLiteral("operation"));
        // The client id is optional, but when present it must parse as a UUID, because the save
        // uses it to recognise a record sent twice.
        if (!form.clientId.isEmpty() && QUuid::fromString(form.clientId).isNull())
            return problem(QStringLiteral("Запрос отклонён: обновите страницу и повторите."));
        // the desktop dialog's own check of the boxes and its messages; the worker and the operation are
        // the server's to find (one call: the save itself), a paint operation's colour too
        app::ShiftRecordEntry entry;
        // The "·" placeholders stand in for the worker and operation texts, so the desktop check
        // finds them filled and judges only the quantity, rejects, hours and colour boxes against
        // the connection's piece limit.
        if (const std::optional<app::EntryProblem> bad = app::checkEntry(
                {QStringLiteral("·"), QStringLiteral("·"), form.quantity, form.rejects, form.hours, form.colour, app::maxPieces(c)}, entry))
            return problem(bad->message, fieldName(bad->field));
        // A blank colour box clears whatever colour the check left in the entry, so no colour is
        // sent for it.
        if (form.colour.trimmed().isEmpty()) entry.colour.reset();
        entry.id = form.id;
        // the desktop's copy and change keep the record's own price while its operation stays
        entry.priceOf = form.copyOf > 0 ? form.copyOf : form.id;
        entry.worker = form.worker;
        entry.operation = form.operation;
        entry.date = form.date;
        entry.shift = form.shift;
        entry.clientId = form.clientId;
        // no "Выходной" box on the page: the production calendar's day off
        const app::SaveResult saved = app::saveShiftRecord(c, entry);
        // A Missing outcome is reported on the colour box: it is how the save reports a paint
        // operation sent without a colour.
        if (saved.outcome == app::SaveOutcome::Missing) return problem(saved.message, QStringLiteral("colour"));
        // A repeat of an earlier save still counts as saved, so the page shows the stored id and
        // price rather than an error.
        if (saved.outcome == app::SaveOutcome::Already)
            return QJsonObject{{QStringLiteral("saved"), true},
                               {QStringLiteral("already"), true},
                               {QStringLiteral("message"), saved.message},
                               {QStringLiteral("id"), saved.id},
                               {QStringLiteral("price"), priceText(saved.price)}};
        if (saved.outcome != app::SaveOutcome::Saved) return problem(saved.message);
        return QJsonObject{
            {QStringLiteral("saved"), true}, {QStringLiteral("id"), saved.id}, {QStringLiteral("price"), priceText(saved.price)}};
    } catch (const db::DbError& e) {
        QJsonObject o = problem(refusalText(e.message(), e.sqlState()));
        // Only failures that passingFailure accepts add "again", telling the page the same save
        // may be resent unchanged.
        if (passingFailure(e.sqlState())) o.insert(QStringLiteral("again"), true);
        return o;
    }
}

QJsonObject quantityQuestion(db::Connection& c, qint64 worker, qint64 operation, const QString& quantity)
{
    // A quantity that is not a whole number gets no question; the ordinary box check reports it on
    // save.
    const std::optional<qint64> pieces = app::wholeNumber(quantity);
    // The worker's habit is looked up only when both ids are picked. "askAbove" is usual times
    // kUnusualFactor, so it is 0 when there is no habit.
    const std::optional<qint64> usual = worker > 0 && operation > 0 ? app::usualPieces(c, worker, operation) : std::nullopt;
    const std::optional<QString> question = pieces ? app::unusualQuantityQuestion(*pieces, usual) : std::nullopt;
    return QJsonObject{{QStringLiteral("usual"), usual.value_or(0)},
                       {QStringLiteral("askAbove"), usual.value_or(0) * app::kUnusualFactor},
                       {QStringLiteral("question"), question.value_or(QString())}};
}

QJsonObject undoRecord(db::Connection& c, qint64 id)
{
    try {
        // deleteRecord returning false means no record was removed, answered with the desktop's
        // record-gone message.
        if (!app::deleteRecord(c, id)) return problem(app::kRecordGoneMessage);
        return QJsonObject{{QStringLiteral("undone"), true}, {QStringLiteral("id"), id}};
    } catch (const db::DbError& e) {
        // the server says which records a foreman may take back: its words, not "no right"
        if (e.sqlState() == u"42501" && e.message().contains(QStringLiteral("Отменить можно"))) return problem(e.message());
        return problem(refusalText(e.message(), e.sqlState()));
    }
}

QJsonObject workerMonth(db::Connection& c, qint64 worker, int year, int month, bool ownRows)
{
    const QDate first(year, month, 1);
    // A month outside 1 to 12, or a bad year, gives an invalid first day and is refused.
    if (!first.isValid()) return problem(QStringLiteral("Неверный месяц."));
    if (worker <= 0) {
        const db::Result w = c.exec(QStringLiteral("select accounts_dep.my_worker()"), {});
        // Worker 0 means the account's own worker; an account bound to none, or to more than one,
        // is refused.
        worker = w.rows() == 1 ? w.integer(0, 0) : 0;
        if (worker <= 0) return problem(QStringLiteral("Учётная запись не привязана к работнику: обратитесь к администратору."));
    }
    const QVariantList params{worker, first, first.addMonths(1)};
    // a worker's account reads his own rows through the server's views of them alone
    const QString recordsTable = ownRows ? QStringLiteral("accounts_dep.own_records") : QStringLiteral("accounts_dep.smena");
    const QString worksTable = ownRows ? QStringLiteral("accounts_dep.own_hourly_works") : QStringLiteral("accounts_dep.fatigue");
    const QString staffTable = ownRows ? QStringLiteral("accounts_dep.own_staff") : QStringLiteral("accounts_dep.person");
    // whose month: his name and personnel number
    const db::Result who =
        c.exec(QStringLiteral("select btrim(p.fio), btrim(p.tab_no) from %1 p where p.id = $1").arg(staffTable), {worker});
    // records and hourly works of the month by day, newest first, and the month so far (the row
    // without a day); the rows the server lets this person read, whoever is asked for. A day's
    // earnings are its sum to the kopeck; the month's is the pay sheet's line (below).
    const db::Result days = c.exec(
        QStringLiteral("with d as (\n"
                       "  select s.data as day, s.time::bigint as hours, s.kol_vo::bigint as pieces, s.brak::bigint as rejects,\n"
                       "         ((s.kol_vo - s.brak) * s.cena)::numeric as earned, btrim(s.ok) not in ('ok', 'да') as open, 1 as records\n"
                       "    from %1 s where s.w_id = $1 and s.data >= $2 and s.data < $3\n"
                       "  union all\n"
                       "  select f.d_date, f.cnt, 0, 0, f.cnt * f.price, false, 0\n"
                       "    from %2 f where f.id_p = $1 and f.d_date >= $2 and f.d_date < $3\n"
                       ")\n"
                       "select to_char(day, 'YYYY-MM-DD'), coalesce(sum(hours), 0), coalesce(sum(pieces), 0), coalesce(sum(rejects), 0),\n"
                       "       coalesce(round(sum(earned), 2), 0.00), count(*) filter (where open), sum(records)\n"
                       "  from d group by grouping sets ((day), ()) order by day desc nulls last")
            .arg(recordsTable, worksTable),
        params);
    // each record with what made its price, as the save kept it: the day counted off, the shift's factor
    const db::Result records = c.exec(
        QStringLiteral(
            "select to_char(s.data, 'YYYY-MM-DD'), s.smena, btrim(izdel.marka), btrim(vid_oper.vid), s.kol_vo, s.brak, s.time, s.cena,\n"
            "       round((s.kol_vo - s.brak) * s.cena::numeric, 2), btrim(s.ok) in ('ok', 'да'), s.price_day_off, s.price_shift\n"
            "  from %1 s join accounts_dep.oper on oper.id = s.o_id join accounts_dep.izdel on izdel.id = s.i_id\n"
            "  join accounts_dep.vid_oper on vid_oper.id = oper.vid\n"
            " where s.w_id = $1 and s.data >= $2 and s.data < $3 order by s.data desc, s.smena, s.id")
            .arg(recordsTable),
        params);
    // each hourly work with its kind, and its day off and night as stored
    const db::Result works =
        c.exec(QStringLiteral("select to_char(f.d_date, 'YYYY-MM-DD'), coalesce(btrim(v.vid), f.id_o::text), f.cnt, f.price::text,\n"
                              "       round(f.cnt * f.price, 2), f.i_holiday = 1, f.i_night = 1\n"
                              "  from %1 f left join accounts_dep.vid_oper v on v.id = f.id_o\n"
                              " where f.id_p = $1 and f.d_date >= $2 and f.d_date < $3 order by f.d_date desc, f.i_night, f.id_o, f.id")
                   .arg(worksTable),
               params);
    // the month's earnings: his line of the pay sheet, by the pay sheet's own statement
    db::Query pay(&c);
    // The pay sheet's statement is wrapped as a subquery and filtered to one worker; its :worker
    // parameter is cast to numeric because it is set as text.
    pay.setSql(QStringLiteral("select line.total from (\n%1\n) line where line.w_id = cast(:worker as numeric)")
                   .arg(app::paySheetStatement(ownRows ? app::PayRows::Own : app::PayRows::Plant)));
    // The period is [first, first of next month), the same half-open range as the $2 and $3 bounds
    // of the other statements.
    app::setPayPeriod(pay, first, first.addMonths(1));
    pay.paramByName(QStringLiteral("worker")).setAsString(QString::number(worker));
    pay.open();
    QJsonArray dayRows, recordRows, workRows;
    // Zeros in case no total row is read; the grouping set () row replaces them below, and
    // "earned" is replaced again by the pay sheet figure.
    QJsonObject total{{QStringLiteral("hours"), 0},
                      {QStringLiteral("pieces"), 0},
                      {QStringLiteral("rejects"), 0},
                      {QStringLiteral("earned"), QStringLiteral("0.00")},
                      {QStringLiteral("open"), 0}};
    for (int i = 0; i < days.rows(); ++i) {
        QJsonObject o{{QStringLiteral("hours"), days.integer(i, 1)},   {QStringLiteral("pieces"), days.integer(i, 2)},
                      {QStringLiteral("rejects"), days.integer(i, 3)}, {QStringLiteral("earned"), days.text(i, 4)},
                      {QStringLiteral("open"), days.integer(i, 5)},    {QStringLiteral("records"), days.integer(i, 6)}};
        // The grouping set () row has a null day and sorts last (nulls last); it is the month's
        // total, not a day. Hourly works add 0 to "records", so that count is of records only.
        if (days.isNull(i, 0)) {
            total = o;
        } else {
            o.insert(QStringLiteral("date"), days.text(i, 0));
            dayRows.append(o);
        }
    }
    // the pay sheet's figure (where two people share his number the sheet prints his line once for
    // each, with the same figures)
    pay.first();
    // Only the first pay row is read, since a shared number prints identical lines. No row gives
    // 0.
    const qint64 kopecks = pay.eof() ? 0 : kopecksOf(pay.fieldByName(QStringLiteral("total")).asString());
    // Kopecks are written back as text with two decimals and the sign in front: -1230 gives
    // "-12.30", and 5 gives "0.05".
    total.insert(QStringLiteral("earned"), QStringLiteral("%1%2.%3")
                                               .arg(kopecks < 0 ? QStringLiteral("-") : QString())
                                               .arg(std::abs(kopecks) / 100)
                                               .arg(std::abs(kopecks) % 100, 2, 10, QChar(u'0')));
    // A record whose save did not keep its day-off flag or shift factor sends null for them, so
    // the page can tell "not kept" from false or 0.
    for (int i = 0; i < records.rows(); ++i)
        recordRows.append(
            QJsonObject{{QStringLiteral("date"), records.text(i, 0)},
                        {QStringLiteral("shift"), records.integer(i, 1)},
                        {QStringLiteral("item"), records.text(i, 2)},
                        {QStringLiteral("kind"), records.text(i, 3)},
                        {QStringLiteral("quantity"), records.integer(i, 4)},
                        {QStringLiteral("rejects"), records.integer(i, 5)},
                        {QStringLiteral("hours"), records.integer(i, 6)},
                        {QStringLiteral("price"), priceText(records.number(i, 7))},
                        {QStringLiteral("sum"), records.text(i, 8)},
                        {QStringLiteral("accepted"), records.boolean(i, 9)},
                        {QStringLiteral("dayOff"), records.isNull(i, 10) ? QJsonValue() : QJsonValue(records.boolean(i, 10))},
                        {QStringLiteral("factorShift"), records.isNull(i, 11) ? QJsonValue() : QJsonValue(records.integer(i, 11))}});
    for (int i = 0; i < works.rows(); ++i)
        workRows.append(QJsonObject{{QStringLiteral("date"), works.text(i, 0)},
                                    {QStringLiteral("kind"), works.text(i, 1)},
                                    {QStringLiteral("hours"), works.integer(i, 2)},
                                    {QStringLiteral("price"), works.text(i, 3)},
                                    {QStringLiteral("sum"), works.text(i, 4)},
                                    {QStringLiteral("dayOff"), works.boolean(i, 5)},
                                    {QStringLiteral("night"), works.boolean(i, 6)}});
    return QJsonObject{{QStringLiteral("worker"), worker},
                       {QStringLiteral("month"), first.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("name"), who.rows() == 1 ? who.text(0, 0) : QString()},
                       {QStringLiteral("number"), who.rows() == 1 ? who.text(0, 1) : QString()},
                       {QStringLiteral("days"), dayRows},
                       {QStringLiteral("records"), recordRows},
                       {QStringLiteral("works"), workRows},
                       {QStringLiteral("total"), total}};
}

// PostgreSQL codes: class 08 is a connection failure, 53 a lack of resources, 57P the server
// shutting down or starting, 40001 a serialization failure, 40P01 a deadlock and 55P03 a lock that
// could not be taken. All of these may pass on a retry.
bool passingFailure(const QString& sqlState)
{
    return sqlState.startsWith(u"08") || sqlState.startsWith(u"53") || sqlState.startsWith(u"57P") || sqlState == u"40001"
           || sqlState == u"40P01" || sqlState == u"55P03";
}

QString refusalText(const QString& message, const QString& sqlState)
{
    // a page is told what it may read: never a host, a port, a table or a schema of the server
    if (sqlState == u"42501") return QStringLiteral("Нет прав на это действие: сервер базы данных не разрешает его вашей роли.");
    if (sqlState.startsWith(u"08")) return QStringLiteral("Связь с сервером базы данных прервалась. Повторите действие чуть позже.");
    // the server's own functions speak Russian; anything else it says is not for a page: of its
    // lines only the Russian ones, each without a bracketed tail of the database's own words (a
    // detail, a key, a host)
    auto russian = [](const QString& text) {
        // A line counts as the program's if it holds any Cyrillic letter.
        return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.script() == QChar::Script_Cyrillic; });
    };
    QStringList said;
    for (QString line : message.split(u'\n')) {
        line = line.trimmed();
        // Bracketed tails are cut from the right while they hold no Cyrillic. "Месяц закрыт
        // (id=5)" becomes "Месяц закрыт", while "ошибка (строка 5)" stays whole. A line with no
        // Cyrillic left is dropped.
        while (line.endsWith(u')') && line.contains(u'(') && !russian(line.mid(line.lastIndexOf(u'('))))
            line = line.left(line.lastIndexOf(u'(')).trimmed();
        if (russian(line)) said << line;
    }
    if (!said.isEmpty()) return said.join(u'\n');
    // When no line was Russian, a fixed general refusal is returned instead of the server's text.
    return QStringLiteral("Сервер базы данных отказал в этом действии.");
}

} // namespace web
