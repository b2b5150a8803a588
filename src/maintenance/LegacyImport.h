#pragma once
// The copy of the legacy Access database into the program's own tables: seven source tables read
// through the ODBC data source "Tabel", written into accounts_dep on the program's connection.
//
// The whole copy is one transaction: a source that cannot be opened, a table that cannot be read
// or a row the database refuses leaves every target as it was, and the failure names the table,
// the row and the reason. Rows travel in batches through COPY, so a large table of shift records
// takes seconds, not minutes.
#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace db {
class Connection;
}

namespace maintenance {

// How a legacy value travels into its target column.
enum class Travel {
    Integer, // as an integer
    Float, // as a floating value, written in its shortest exact text
    Text, // as text, into a text column
    TextOfValue, // the value turned into its text, which the target column reads back into its own
    // type (dates, times, hours of the shift records); an empty text is no value
};

struct ColumnCopy {
    const char* name; // the field's name in both tables (matched in the source without regard to case)
    Travel travel;
};

struct ImportStep {
    const char* source; // legacy table, as the progress names it: "H_TABEL"
    const char* target; // "accounts_dep.izdel"; for the records and the timesheet, the staging table the
        // server puts in their place at the end (accounts_dep.import_apply)
    bool byId; // the source has an id: read in id order, the legacy ids are kept
    bool reservedRows; // the target holds the reserved rows 7777 and 7778 of the hourly works
    const char* sequence; // where the target's new keys come from; moved past the copied ids (the
        // server moves those of the records and the timesheet)
    std::vector<ColumnCopy> columns;
};

// The seven tables in the order of the copy.
const std::vector<ImportStep>& importSteps();

// "H_TABEL: 250 из 1000 записей"
QString progressText(const QString& table, long long done, long long total);

// Why the import stopped. Nothing of it was written.
struct ImportFailure {
    QString table; // the legacy table being copied; empty before the first one
    long long row = 0; // 1-based number of the source row in reading order; 0 when no row is at fault
    long long rows = 0; // rows of that source table
    QString legacyId; // the row's legacy id, when the table has ids
    QString reason; // the driver's or the database's own words

    // The message shown to the maintainer.
    QString text() const;
};

class ImportError : public std::runtime_error {
public:
    explicit ImportError(ImportFailure f) : std::runtime_error(f.text().toStdString()), failure(std::move(f)) {}
    ImportFailure failure;
};

class LegacySource;

class LegacyImport {
public:
    static constexpr const char* kDataSource = "Tabel";
    static constexpr int kBatchRows = 5000;

    // Copies into `target`, the program's own connection. The legacy database's password is not
    // the program's to know: without one, the data source's own definition gives it (the Password
    // entry the plant's administrator writes where the data source "Tabel" is defined).
    explicit LegacyImport(db::Connection& target, QString dataSource = QString::fromLatin1(kDataSource), QString password = QString());
    ~LegacyImport();

    // Told the progress text after every batch of rows of a table and after its last row (never
    // for an empty table). The target is in the middle of a COPY while it is told: it may let the
    // window paint, but nothing else may run statements on the target meanwhile.
    void setProgress(std::function<void(const QString&)> progress) { progress_ = std::move(progress); }
    // Rows per progress step (and per batch when a refused row is searched for).
    void setBatchRows(int rows) { batchRows_ = rows > 0 ? rows : kBatchRows; }

    // Replaces the seven targets by the legacy tables; throws ImportError and leaves the targets
    // as they were on any failure.
    void run();

private:
    class Rows;
    static QByteArray copySql(const ImportStep& step);
    void copyStep(LegacySource& source, const ImportStep& step);
    void findRefusedRow(LegacySource& source, const ImportStep& step, long long total, const QString& reason);
    void removeReserved(const ImportStep& step, long long id);
    void tell(const ImportStep& step, long long done, long long total);
    void moveSequence(const ImportStep& step);

    db::Connection& target_;
    QString dataSource_, password_;
    std::function<void(const QString&)> progress_;
    int batchRows_ = kBatchRows;
};

} // namespace maintenance
