#pragma once
// Workstations saving and deleting records and hourly works of the same few workers, days and
// months at once, through the program's own save and delete paths, with the month rebuilds running
// among them; then the timesheet check of those months and the counts of what was saved. Shared by
// the stress program and its shorter run in the tests.
#include <QString>

namespace stress {

struct Settings {
    QString connectionString;
    int workstations = 8;
    int operations = 500; // per workstation
    int workers = 3;
    unsigned seed = 1;
};

struct Figures {
    long long operations = 0;
    double seconds = 0;
    long long savedRecords = 0, duplicates = 0, deletedRecords = 0;
    long long changedRecords = 0, gone = 0; // changes saved; changes refused (the record gone)
    long long changedWorks = 0;
    long long savedWorks = 0, deletedWorks = 0;
    long long rebuilds = 0;
    long long failures = 0; // operations that threw (a deadlock, a lost connection...)
    QString firstFailure;
    // afterwards
    long long records = 0, works = 0; // rows there are
    long long cellsChecked = 0, mismatches = 0;
    long long duplicateRows = 0; // monthly rows beyond one per key
    long long duplicateRecords = 0; // records the duplicate check should have refused

    bool sound() const
    {
        return failures == 0 && mismatches == 0 && duplicateRows == 0 && duplicateRecords == 0 && records == savedRecords - deletedRecords
               && works == savedWorks - deletedWorks;
    }
    QString text() const;
};

// Makes the workers, a group, an item and operations of its own on the database, runs the
// workstations, then checks. Throws when the database cannot be reached.
Figures run(const Settings& s);

} // namespace stress
