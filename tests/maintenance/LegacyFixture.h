#pragma once
// The legacy database for the import's tests: an SQLite file with the seven legacy tables under
// their legacy names and types, registered for this process as the ODBC data source "Tabel"
// (SQLite's ODBC driver, odbc.ini and odbcinst.ini in a folder of the test's own).
#include <QString>
#include <QStringList>

namespace testing_support {

class LegacyDatabase {
public:
    // Registers the data source (once per process) and creates the seven tables empty,
    // dropping whatever the file held.
    LegacyDatabase();

    // Runs statements on the legacy file (';'-separated).
    void exec(const QString& sql);
    // The small plant of the copy tests: kinds, items, operations, workers, groups, shift records,
    // a timesheet row.
    void fillSmallPlant();
    // `rows` shift records with ids 1.. generated in the file.
    void generateShiftRecords(int rows);

    static QString path(); // the SQLite file behind "Tabel"
    static QString folder(); // where odbc.ini and odbcinst.ini lie
};

} // namespace testing_support

// Readable QString values in failure messages.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
