#pragma once
// Staff data: the departments the administrator keeps ("Справочники → Подразделения"), each with the
// head who signs its time sheet Т-13, and a worker's card as the time sheet needs it: the personnel
// number ("Табельный номер", unique, his id until one is set), the department, the position, the
// dates of hiring and dismissal (db/staff.sql). Written as the administrator; the server keeps the
// department's name in the worker's row and refuses a date moved into or out of a closed month.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace app {

struct Department {
    int id = 0; // 0: not saved yet
    QString name, headPosition, headName;
};
// Every department, by name.
std::vector<Department> departments(db::Connection& c);
// Writes a new department (id 0; its id is set) or the changed one. Refused with the reason, nothing
// written: no name, a name another department has.
std::optional<QString> saveDepartment(db::Connection& c, Department& d);
// Refused with the reason while workers belong to it ("В подразделении 12 работников: …").
std::optional<QString> deleteDepartment(db::Connection& c, int id);

// What the worker card keeps.
struct WorkerStaff {
    qint64 id = 0; // 0: a new worker
    QString name; // ФИО
    QString personnelNumber; // "Табельный номер"
    int departmentId = 0; // 0: none
    QString position; // "Должность"
    QDate hired, dismissed; // invalid: not set
};
WorkerStaff workerStaff(db::Connection& c, qint64 id);
// Why the card cannot be saved, or nothing: no name, no personnel number for a new worker, a number
// another worker has ("Табельный номер 1001 уже у работника Иванов И. И."), a dismissal before the
// hiring.
std::optional<QString> checkWorker(db::Connection& c, const WorkerStaff& w);
// Checks and writes (a new worker's id is set); the refusal, nothing written, or the server's own
// (a date in a closed month).
std::optional<QString> saveWorker(db::Connection& c, WorkerStaff& w);

} // namespace app
