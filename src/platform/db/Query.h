#pragma once
// A statement whose whole result is held on the client (a static cursor): counted, scrolled both
// ways, positioned by record number, located, filtered and sorted without asking the server again.
// With an update table it also edits rows of that one table (append / edit / post / remove).
#include "Filter.h"
#include "Params.h"
#include "Result.h"
#include "SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_result;
class QSocketNotifier;

namespace db {

class Connection;
class Query;

enum class FieldKind { Integer, Float, Numeric, Text, FixedText, Date, DateTime, Bool, Other };

// A handle on one column at the query's current record.
class Field {
public:
    Field(Query* q, int col) : q_(q), col_(col) {}
    QString name() const;
    FieldKind kind() const;
    bool isNull() const;
    QString asString() const; // fixed text keeps its trailing blanks; null reads ""
    qint64 asInteger() const; // null reads 0; a fractional value is truncated
    int asInt() const { return int(asInteger()); }
    double asFloat() const; // null reads 0
    QDate asDate() const;
    QDateTime asDateTime() const;
    QVariant value() const; // typed; invalid QVariant for null

    // Only while the query is in append or edit state.
    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void clear() { setValue(QVariant()); }

private:
    Query* q_;
    int col_;
};

class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Query(Connection* c = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* c) { conn_ = c; }
    Connection* connection() const { return conn_; }

    // Statement: a whole text, or lines joined by "\n". Parameters ":name" keep their values
    // and types across a change of text when the name stays.
    void setSql(const QString& text);
    void setSqlLines(const QStringList& lines) { setSql(lines.join(u'\n')); }
    const QString& sql() const { return sql_; }
    Params& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.byName(name); }

    // Table mode: rows are inserted, updated and deleted in this table, keyed by keyField.
    void setUpdateTable(const QString& table, const QString& keyField = QStringLiteral("id"));
    // How remove() deletes the current row: a statement taking its key as $1 (a server function,
    // say); a plain DELETE of the update table by its key until set.
    void setRemoveStatement(const QString& sql) { removeStatement_ = sql; }

    void open();
    // The same with the rows handed over as the server sends them, for a reader that can begin with
    // the first ones (a report's preview lays out its first page while the rest come): the statement
    // runs in a cursor of a read-only transaction of its own, whose rows arrive in chunks of
    // kStreamChunk, the next one asked for as soon as one comes, while the program goes on.
    // recordCount() is what has arrived so far, rowsArrived() says when more did, complete() when
    // every row has. Filtering follows the rows as they come; a client-side sort waits for all of them.
    // Any other statement on the connection first takes the rest of the rows (so nothing else runs
    // inside that transaction), and so does close() a chunk that is on its way.
    void openStreaming();
    bool complete() const { return !stream_; }
    // Waits for the next chunk of a streaming open (false: every row is here); fetchAll() for all
    // of them. A failure on the way throws here, as open() would.
    bool fetchMore();
    void fetchAll();
    static constexpr int kStreamChunk = 2000;
    void close();
    void reopen()
    {
        close();
        open();
    }
    // Close, open and return to the record number a window remembered before writing: only when
    // the list has rows and the number is at least 1 (it is clamped into the rows there are).
    void reopenAt(int recNo);
    bool isActive() const { return bool(res_); }
    State state() const { return state_; }

    // Records of the (filtered, sorted) result.
    int recordCount() const { return int(view_.size()); }
    bool isEmpty() const { return view_.empty(); }
    int recNo() const; // 1-based; -1 when there is no current record
    void setRecNo(int n); // clamped into 1..recordCount
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    int fieldCount() const { return int(cols_.size()); }
    QString fieldName(int col) const { return cols_[size_t(col)].name; }
    FieldKind fieldKind(int col) const { return cols_[size_t(col)].kind; }
    int fieldIndex(const QString& name) const; // -1 when absent
    Field fieldByName(const QString& name); // throws DbError when absent or closed
    Field field(int col) { return Field(this, col); }

    // Client-side filter: applied while filtered is on; positions and counts follow it.
    void setFilter(const QString& text);
    const QString& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // "id ASC", "fio DESC, id": order of the records on the client; empty keeps the server's.
    void setSort(const QString& sort);
    const QString& sort() const { return sort_; }

    // Moves to the first record whose field equals the value; text compared without
    // trailing blanks, and without letter case when asked. Returns whether one was found.
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false);

    // Editing in table mode.
    void append();
    void edit();
    void post();
    void cancel();
    void remove();

    // Cell access by record index (0-based, within the filtered view) for grids.
    const char* cell(int record, int col) const;
    QString text(int record, int col) const;
    QVariant value(int record, int col) const;

    // Memory held for the result, in bytes (the server result plus this cursor's indexes).
    size_t memoryUsage() const;

signals:
    // About to run the statement: a handler may still point the query at another connection.
    void beforeOpen();
    void reset(); // opened, closed, refiltered, resorted, rows added or removed
    // A streaming open's rows grew (count: records of the view now); not a reset: what was there stays.
    void rowsArrived(int count);
    void recordChanged(int record); // values of one record changed (0-based view index)
    void currentChanged(int recNo);

private:
    friend class Field;
    struct Column {
        QString name;
        FieldKind kind;
    };
    using OwnedRow = std::vector<std::optional<QByteArray>>;

    const char* rowCell(int rowRef, int col) const;
    const char* currentCell(int col) const;
    void requireActive() const;
    void requireCurrent() const;
    void rebuildView();
    void setCurrent(int index);
    int storeOwned(OwnedRow row);
    OwnedRow rowFromResult(pg_result* res, int r) const;
    static QVariant decode(const char* text, FieldKind kind);
    static QByteArray encode(const QVariant& v);

    Connection* conn_;
    QString sql_;
    ParsedSql parsed_;
    Params params_;
    QString updateTable_, keyField_, removeStatement_;

    struct Stream;
    void takeColumns(pg_result* res);
    void addChunk(Result chunk);
    bool takeArrived(bool wait);
    void endStream();

    Result res_; // the result; while streaming, its first chunk
    std::vector<Result> more_; // a streaming open's further chunks, kStreamChunk rows each
    int chunkRows_ = 0; // rows per chunk when streamed; 0: all in res_
    int rowCount_ = 0; // result rows kept (all chunks)
    std::unique_ptr<Stream> stream_; // rows still on their way
    QString streamError_; // a failed stream's message, thrown by the next fetch
    QString streamState_;
    std::vector<Column> cols_;
    std::vector<int> rows_; // row refs: >=0 result row, <0 owned row -(i+1)
    std::vector<OwnedRow> owned_;
    std::vector<int> view_; // row refs after sort and filter
    int cur_ = -1; // index into view_
    bool eof_ = true, bof_ = true;

    QString filterText_, sort_;
    bool filtered_ = false;
    Filter::Source filterSource_;

    State state_ = State::Inactive;
    OwnedRow buffer_; // the record being appended or edited
    std::vector<bool> modified_;
};

} // namespace db
