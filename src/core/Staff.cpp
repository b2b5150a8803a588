/*
 * Reads and writes the department list and the worker card over one connection, returning a
 * refusal text or nothing instead of throwing for input the user can correct. Each save first
 * cleans and checks its input, then inserts when the id is 0 (taking the id the server returns) or
 * updates by id. Deleting a department runs inside a transaction and refuses while workers or
 * issued time sheets point at it. saveWorker always runs checkWorker before writing, and runs it
 * again when the server reports a duplicate, so both paths give the same wording.
 */
#include "Staff.h"

#include "core/Guards.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace app {

namespace {

// An invalid date is sent as a null typed as a date, so the hired or dismissed column is written
// as NULL.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// An id of 0 or below (the card's "none") is sent as a null typed as an integer, so department_id
// is written as NULL.
QVariant idOrNull(int id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int)); }

} // namespace

std::vector<Department> departments(db::Connection& c)
{
    std::vector<Department> out;
    const db::Result r = c.exec(QByteArrayLiteral("select id, name, head_position, head_name from accounts_dep.department order by name"));
    for (int i = 0; i < r.rows(); ++i) out.push_back({int(r.integer(i, 0)), r.text(i, 1), r.text(i, 2), r.text(i, 3)});
    return out;
}

std::optional<QString> saveDepartment(db::Connection& c, Department& d)
{
    // simplified() also collapses inner runs of spaces, so "  Цех   1 " is stored and compared as
    // "Цех 1".
    d.name = d.name.simplified();
    d.headPosition = d.headPosition.trimmed();
    d.headName = d.headName.trimmed();
    if (d.name.isEmpty()) return QStringLiteral("Наименование подразделения нужно заполнить!");
    // The duplicate test ignores case and skips this department's own row; a new department has id
    // 0, which no saved row is matched against here.
    const db::Result same =
        c.exec(QStringLiteral("select id from accounts_dep.department where lower(name) = lower($1) and id <> $2"), {d.name, d.id});
    if (same.rows()) return QStringLiteral("Подразделение «%1» уже есть в списке.").arg(d.name);
    if (d.id == 0)
        d.id = int(
            c.exec(QStringLiteral("insert into accounts_dep.department (name, head_position, head_name) values ($1, $2, $3) returning id"),
                   {d.name, d.headPosition, d.headName})
                .integer(0, 0));
    else
        c.execute(QStringLiteral("update accounts_dep.department set name = $1, head_position = $2, head_name = $3 where id = $4"),
                  {d.name, d.headPosition, d.headName, d.id});
    return std::nullopt;
}

std::optional<QString> deleteDepartment(db::Connection& c, int id)
{
    // Both refusals return before commit(), so only the path that reaches the deletion commits.
    db::Transaction tx(c);
    // its row held: a worker saved into it meanwhile is counted, or waits for the deletion
    c.exec(QStringLiteral("select id from accounts_dep.department where id = $1 for update"), {id});
    // One row: the number of workers, and the names of the first three by name, picked through
    // row_number. With 5 workers the count is 5 and three names are listed, and ", …" is appended
    // below because the count exceeds 3.
    const db::Result r = c.exec(
        QStringLiteral("select count(*), string_agg(fio, ', ' order by fio) filter (where n <= 3)"
                       "  from (select fio, row_number() over (order by fio) n from accounts_dep.person where department_id = $1) p"),
        {id});
    if (r.integer(0, 0) > 0)
        return QStringLiteral("Подразделение нельзя удалить: в нём работников — %1 (%2%3). Переведите их в другое подразделение.")
            .arg(r.integer(0, 0))
            .arg(r.text(0, 1), r.integer(0, 0) > 3 ? QStringLiteral(", …") : QString());
    // Issued time sheets keep the department's id, so a department with any of them is refused
    // even when no workers are left.
    const db::Result issued = c.exec(QStringLiteral("select count(*) from accounts_dep.issued_timesheet where department_id = $1"), {id});
    if (issued.integer(0, 0) > 0)
        return QStringLiteral("Подразделение нельзя удалить: по нему выданы табели Т-13 (%1).").arg(issued.integer(0, 0));
    deleteRows(c, "accounts_dep.department", "id", {id});
    tx.commit();
    return std::nullopt;
}

// A missing worker gives the default card with id 0. The server turns NULL dates into '' and a
// NULL department into 0, so an unset date parses to an invalid QDate and no department reads as
// 0.
WorkerStaff workerStaff(db::Connection& c, qint64 id)
{
    WorkerStaff w;
    const db::Result r =
        c.exec(QStringLiteral("select id, fio, tab_no, coalesce(department_id, 0), staff_position,"
                              "       coalesce(to_char(hired, 'YYYY-MM-DD'), ''), coalesce(to_char(dismissed, 'YYYY-MM-DD'), '')"
                              "  from accounts_dep.person where id = $1"),
               {id});
    if (!r.rows()) return w;
    w.id = r.integer(0, 0);
    w.name = r.text(0, 1).trimmed();
    w.personnelNumber = r.text(0, 2);
    w.departmentId = int(r.integer(0, 3));
    w.position = r.text(0, 4);
    w.hired = QDate::fromString(r.text(0, 5), Qt::ISODate);
    w.dismissed = QDate::fromString(r.text(0, 6), Qt::ISODate);
    return w;
}

std::optional<QString> checkWorker(db::Connection& c, const WorkerStaff& w)
{
    // The checks run in a fixed order and the first one that fails is the only reason returned;
    // the server is asked only after the local checks pass.
    if (w.name.trimmed().isEmpty()) return QStringLiteral("ФИО нужно заполнить!");
    const QString number = w.personnelNumber.trimmed();
    if (number.isEmpty()) return QStringLiteral("Табельный номер нужно заполнить!");
    if (number.size() > 20) return QStringLiteral("Табельный номер — не длиннее 20 знаков.");
    // Only compared when both dates are set; an open date never refuses.
    if (w.hired.isValid() && w.dismissed.isValid() && w.dismissed < w.hired)
        return QStringLiteral("Дата увольнения (%1) раньше даты приёма (%2).")
            .arg(w.dismissed.toString(QStringLiteral("dd.MM.yyyy")), w.hired.toString(QStringLiteral("dd.MM.yyyy")));
    // The number is matched trimmed and this worker's own row is skipped; for a new card id 0
    // matches no saved row.
    const db::Result other =
        c.exec(QStringLiteral("select btrim(fio) from accounts_dep.person where tab_no = $1 and id <> $2"), {number, w.id});
    if (other.rows()) {
        const QString name = other.text(0, 0);
        // A period is added unless the name already ends with one, so "Иванов И. И." does not get
        // two.
        return QStringLiteral("Табельный номер %1 уже у работника %2%3")
            .arg(number, name, name.endsWith(u'.') ? QString() : QStringLiteral("."));
    }
    return std::nullopt;
}

std::optional<QString> saveWorker(db::Connection& c, WorkerStaff& w)
{
    if (auto refused = checkWorker(c, w)) return refused;
    // The same six values serve the insert and the update; the update appends the id as its
    // seventh parameter.
    const QVariantList values = {w.name.trimmed(),     w.personnelNumber.trimmed(), idOrNull(w.departmentId),
                                 w.position.trimmed(), dateOrNull(w.hired),         dateOrNull(w.dismissed)};
    try {
        if (w.id == 0) {
            w.id = c.exec(QStringLiteral("insert into accounts_dep.person (fio, tab_no, department_id, staff_position, hired, dismissed)"
                                         " values ($1, $2, $3, $4, $5, $6) returning id"),
                          values)
                       .integer(0, 0);
        } else {
            QVariantList v = values;
            v << w.id;
            c.execute(QStringLiteral("update accounts_dep.person set fio = $1, tab_no = $2, department_id = $3, staff_position = $4,"
                                     " hired = $5, dismissed = $6 where id = $7"),
                      v);
        }
    } catch (const db::DbError& e) {
        // another workstation gave the number away meanwhile: the check's own words
        if (e.sqlState() == u"23505") {
            if (auto refused = checkWorker(c, w)) return refused;
        }
        // P0001 is the state of an exception raised by a server function (such as a date in a
        // closed month); its message is returned as the refusal.
        if (e.sqlState() == u"P0001") return e.message();
        // Any other database error reaches the caller unchanged.
        throw;
    }
    return std::nullopt;
}

} // namespace app
