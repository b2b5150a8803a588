#include "Query.h"

#include "Connection.h"
#include "DbError.h"
#include "Format.h"

#include <libpq-fe.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace db {

namespace {

FieldKind kindOf(Oid t)
{
    switch (t) {
    case 20:
    case 21:
    case 23:
    case 26:
        return FieldKind::Integer;
    case 700:
    case 701:
        return FieldKind::Float;
    case 1700:
        return FieldKind::Numeric;
    case 25:
    case 1043:
    case 19:
    case 18:
        return FieldKind::Text;
    case 1042:
        return FieldKind::FixedText;
    case 1082:
        return FieldKind::Date;
    case 1114:
    case 1184:
        return FieldKind::DateTime;
    case 16:
        return FieldKind::Bool;
    default:
        return FieldKind::Other;
    }
}

bool numericKind(FieldKind k)
{
    return k == FieldKind::Integer || k == FieldKind::Float || k == FieldKind::Numeric || k == FieldKind::Bool;
}

QDateTime parseTimestamp(const char* s)
{
    // ISO output of the server: "2024-03-27 22:13:48[.123456][+03]"
    QString t = QString::fromLatin1(s);
    const qsizetype plus = t.indexOf(u'+', 10);
    if (plus > 0) t.truncate(plus);
    const qsizetype dot = t.indexOf(u'.');
    if (dot > 0) t = t.left(std::min<qsizetype>(dot + 4, t.size()));
    QDateTime dt = QDateTime::fromString(t, dot > 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.z") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

} // namespace

// ---- Field ---------------------------------------------------------------

QString Field::name() const { return q_->cols_[size_t(col_)].name; }
FieldKind Field::kind() const { return q_->cols_[size_t(col_)].kind; }
bool Field::isNull() const { return q_->currentCell(col_) == nullptr; }

QString Field::asString() const
{
    const char* c = q_->currentCell(col_);
    if (!c) return QString();
    if (kind() == FieldKind::Bool) return QString::fromLatin1(*c == 't' ? "True" : "False");
    if (kind() == FieldKind::Date) return formatDate(QDate::fromString(QString::fromLatin1(c), Qt::ISODate));
    if (kind() == FieldKind::DateTime) {
        const QDateTime dt = parseTimestamp(c);
        return dt.time() == QTime(0, 0) ? formatDate(dt.date())
                                        : formatDate(dt.date()) + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    return QString::fromUtf8(c);
}

qint64 Field::asInteger() const
{
    const char* c = q_->currentCell(col_);
    if (!c) return 0;
    if (kind() == FieldKind::Bool) return *c == 't' ? 1 : 0;
    if (kind() == FieldKind::Float || kind() == FieldKind::Numeric) return qint64(std::strtod(c, nullptr));
    bool ok = false;
    const qint64 v = QByteArray(c).trimmed().toLongLong(&ok);
    if (!ok) throw DbError(QStringLiteral("\"%1\" не является целым числом").arg(QString::fromUtf8(c).trimmed()));
    return v;
}

double Field::asFloat() const
{
    const char* c = q_->currentCell(col_);
    if (!c) return 0;
    char* end = nullptr;
    const double v = std::strtod(c, &end);
    if (end == c) throw DbError(QStringLiteral("\"%1\" не является числом").arg(QString::fromUtf8(c).trimmed()));
    return v;
}

QDate Field::asDate() const
{
    const char* c = q_->currentCell(col_);
    if (!c) return {};
    return QDate::fromString(QString::fromLatin1(c, 10), Qt::ISODate);
}

QDateTime Field::asDateTime() const
{
    const char* c = q_->currentCell(col_);
    if (!c) return {};
    return parseTimestamp(c);
}

QVariant Field::value() const { return Query::decode(q_->currentCell(col_), kind()); }

void Field::setValue(const QVariant& v)
{
    if (q_->state_ != Query::State::Insert && q_->state_ != Query::State::Edit)
        throw DbError(QStringLiteral("Набор данных не в режиме редактирования"));
    q_->buffer_[size_t(col_)] = (v.isValid() && !v.isNull()) ? std::optional<QByteArray>(Query::encode(v)) : std::nullopt;
    q_->modified_[size_t(col_)] = true;
}

// ---- Query ---------------------------------------------------------------

Query::Query(Connection* c, QObject* parent) : QObject(parent), conn_(c)
{
    filterSource_.columnIndex = [this](const QString& n) { return fieldIndex(n); };
    filterSource_.isNumeric = [this](int col) { return numericKind(cols_[size_t(col)].kind); };
    filterSource_.cell = [this](int rowRef, int col) { return rowCell(rowRef, col); };
}

Query::~Query()
{
    if (stream_) {
        streamError_ = QStringLiteral("closed");
        endStream();
    }
}

void Query::setSql(const QString& text)
{
    sql_ = text;
    parsed_ = parseNamedParams(text);
    params_.syncWith(parsed_.names);
}

void Query::setUpdateTable(const QString& table, const QString& keyField)
{
    updateTable_ = table;
    keyField_ = keyField;
}

void Query::takeColumns(pg_result* res)
{
    const int nf = PQnfields(res);
    cols_.clear();
    cols_.reserve(size_t(nf));
    for (int i = 0; i < nf; ++i) cols_.push_back({QString::fromUtf8(PQfname(res, i)), kindOf(PQftype(res, i))});
}

void Query::open()
{
    if (res_) close();
    emit beforeOpen();
    if (!conn_) throw DbError(QStringLiteral("Запрос не связан с подключением"));
    res_ = execWithParams(*conn_, parsed_, params_);
    takeColumns(res_.get());
    const int nt = PQntuples(res_.get());
    rowCount_ = nt;
    chunkRows_ = 0;
    rows_.resize(size_t(nt));
    for (int i = 0; i < nt; ++i) rows_[size_t(i)] = i;
    owned_.clear();
    state_ = State::Browse;
    rebuildView();
    emit reset();
    emit currentChanged(recNo());
}

// ---- rows as they arrive ---------------------------------------------------

// The rows still on their way: the connection they come on, whether a chunk was asked for and has
// not come yet, and the notifier that says when the server has sent something.
struct Query::Stream {
    pg_conn* conn = nullptr;
    bool asked = false;
    std::unique_ptr<QSocketNotifier> notifier;
};

namespace {
const char* const kFetch = "FETCH 2000 FROM orbis_rows";
static_assert(Query::kStreamChunk == 2000, "the chunk the cursor is asked for");
} // namespace

void Query::openStreaming()
{
    if (res_) close();
    // a client-side order needs every row first, and a program's transaction is not ended by ours
    if (!sort_.trimmed().isEmpty() || (conn_ && conn_->transactionDepth() > 0)) {
        open();
        return;
    }
    emit beforeOpen();
    if (!conn_) throw DbError(QStringLiteral("Запрос не связан с подключением"));
    // A cursor is planned for its first tenth unless told otherwise: the same plan as open() gets.
    conn_->exec(QByteArrayLiteral("BEGIN READ ONLY; SET LOCAL cursor_tuple_fraction = 1"));
    Result first;
    try {
        ParsedSql declare = parsed_;
        declare.text = QStringLiteral("DECLARE orbis_rows NO SCROLL CURSOR FOR\n") + parsed_.text;
        execWithParams(*conn_, declare, params_);
        first = conn_->exec(QByteArray(kFetch));
    } catch (...) {
        if (conn_->raw()) PQclear(PQexec(conn_->raw(), "ROLLBACK"));
        throw;
    }
    takeColumns(first.get());
    rowCount_ = 0;
    chunkRows_ = kStreamChunk;
    rows_.clear();
    owned_.clear();
    streamError_.clear();
    streamState_.clear();
    state_ = State::Browse;
    const bool whole = PQntuples(first.get()) < kStreamChunk;
    res_ = std::move(first);
    const int n = PQntuples(res_.get());
    rows_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) rows_.push_back(i);
    rowCount_ = n;
    rebuildView();
    stream_ = std::make_unique<Stream>();
    stream_->conn = conn_->raw();
    if (whole) {
        endStream();
    } else if (!PQsendQuery(stream_->conn, kFetch)) {
        streamError_ = QString::fromUtf8(PQerrorMessage(stream_->conn)).trimmed();
        endStream();
    } else {
        stream_->asked = true;
        stream_->notifier = std::make_unique<QSocketNotifier>(PQsocket(stream_->conn), QSocketNotifier::Read);
        QObject::connect(stream_->notifier.get(), &QSocketNotifier::activated, this, [this] {
            const int before = recordCount();
            const bool was = bool(stream_);
            takeArrived(false);
            if (recordCount() != before || (was && !stream_)) emit rowsArrived(recordCount());
        });
        // anything else on the connection takes the rest of the rows first
        conn_->setStreamFinisher([this] {
            try {
                while (stream_) takeArrived(true);
            } catch (...) {}
        });
    }
    emit reset();
    emit currentChanged(recNo());
}

// Takes a chunk that has come (or waits for it) and asks for the next; true when one was taken. A
// failure ends the stream and is kept for the next fetch to throw.
bool Query::takeArrived(bool wait)
{
    if (!stream_ || !stream_->asked) return false;
    pg_conn* c = stream_->conn;
    if (!wait) {
        if (!PQconsumeInput(c)) {
            streamError_ = QString::fromUtf8(PQerrorMessage(c)).trimmed();
            endStream();
            return true;
        }
        if (PQisBusy(c)) return false;
    }
    PGresult* r = PQgetResult(c);
    while (PGresult* after = PQgetResult(c)) PQclear(after);
    stream_->asked = false;
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
        try {
            throwIfFailed(c, r);
        } catch (const DbError& e) {
            streamError_ = e.message();
            streamState_ = e.sqlState();
        }
        if (streamError_.isEmpty()) streamError_ = QStringLiteral("Нет ответа сервера");
        endStream();
        return true;
    }
    const bool last = PQntuples(r) < kStreamChunk;
    addChunk(Result(r));
    if (last) {
        endStream();
    } else if (!PQsendQuery(c, kFetch)) {
        streamError_ = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        endStream();
    } else {
        stream_->asked = true;
    }
    return true;
}

void Query::addChunk(Result chunk)
{
    const int n = PQntuples(chunk.get());
    const int base = int(more_.size() + 1) * chunkRows_;
    more_.push_back(std::move(chunk));
    const size_t from = rows_.size();
    for (int i = 0; i < n; ++i) rows_.push_back(base + i);
    rowCount_ += n;
    if (filtered_ && !filterText_.trimmed().isEmpty()) {
        const Filter f = Filter::parse(filterText_, filterSource_);
        for (size_t i = from; i < rows_.size(); ++i)
            if (f.matches(rows_[i])) view_.push_back(rows_[i]);
    } else {
        view_.insert(view_.end(), rows_.begin() + long(from), rows_.end());
    }
    if (cur_ < 0 && !view_.empty()) {
        cur_ = 0;
        eof_ = bof_ = false;
    }
}

// The transaction of the cursor ends (committed when every row came, else rolled back), and the
// connection is free for other statements.
void Query::endStream()
{
    if (!stream_) return;
    std::unique_ptr<Stream> s = std::move(stream_);
    s->notifier.reset();
    if (conn_) conn_->setStreamFinisher({});
    if (s->asked) {
        while (PGresult* r = PQgetResult(s->conn)) PQclear(r);
    }
    PQclear(PQexec(s->conn, streamError_.isEmpty() ? "COMMIT" : "ROLLBACK"));
}

bool Query::fetchMore()
{
    if (stream_) takeArrived(true);
    if (!streamError_.isEmpty()) {
        const QString message = streamError_, state = streamState_;
        streamError_.clear();
        throw DbError(message, state);
    }
    return bool(stream_);
}

void Query::fetchAll()
{
    const int before = recordCount();
    while (fetchMore()) {}
    if (recordCount() != before) emit rowsArrived(recordCount());
}

void Query::reopenAt(int recNo)
{
    close();
    open();
    if (recNo >= 1 && recordCount() > 0) setRecNo(recNo);
}

void Query::close()
{
    const bool wasActive = bool(res_);
    if (stream_) {
        // rows still coming: the chunk on its way is let in and dropped, the rest never asked for
        streamError_ = QStringLiteral("closed");
        endStream();
    }
    streamError_.clear();
    streamState_.clear();
    res_ = Result();
    more_.clear();
    chunkRows_ = 0;
    rowCount_ = 0;
    cols_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    owned_.clear();
    view_.clear();
    view_.shrink_to_fit();
    cur_ = -1;
    eof_ = bof_ = true;
    state_ = State::Inactive;
    if (wasActive) emit reset();
}

void Query::requireActive() const
{
    if (!res_) throw DbError(QStringLiteral("Набор данных закрыт"));
}

void Query::requireCurrent() const
{
    requireActive();
    if (cur_ < 0) throw DbError(QStringLiteral("Нет текущей записи"));
}

const char* Query::rowCell(int rowRef, int col) const
{
    if (rowRef >= 0) {
        pg_result* r = res_.get();
        if (chunkRows_ > 0 && rowRef >= chunkRows_) {
            r = more_[size_t(rowRef / chunkRows_ - 1)].get();
            rowRef %= chunkRows_;
        }
        return PQgetisnull(r, rowRef, col) ? nullptr : PQgetvalue(r, rowRef, col);
    }
    const OwnedRow& r = owned_[size_t(-rowRef - 1)];
    const auto& v = r[size_t(col)];
    return v ? v->constData() : nullptr;
}

const char* Query::currentCell(int col) const
{
    requireActive();
    if (col < 0 || col >= int(cols_.size())) throw DbError(QStringLiteral("Нет такого поля"));
    if (state_ == State::Insert || state_ == State::Edit) {
        const auto& v = buffer_[size_t(col)];
        return v ? v->constData() : nullptr;
    }
    if (cur_ < 0) return nullptr;
    return rowCell(view_[size_t(cur_)], col);
}

const char* Query::cell(int record, int col) const
{
    if (!res_ || record < 0 || record >= int(view_.size())) return nullptr;
    return rowCell(view_[size_t(record)], col);
}

QString Query::text(int record, int col) const
{
    const char* c = cell(record, col);
    return c ? QString::fromUtf8(c) : QString();
}

QVariant Query::value(int record, int col) const { return decode(cell(record, col), cols_[size_t(col)].kind); }

int Query::fieldIndex(const QString& name) const
{
    // Found by comparing the name with the few columns there are, without hashing it or lower-casing
    // a copy first (a report asks for fields a million times); the first of equal names wins.
    const qsizetype n = name.size();
    for (size_t c = 0; c < cols_.size(); ++c)
        if (cols_[c].name.size() == n && cols_[c].name.compare(name, Qt::CaseInsensitive) == 0) return int(c);
    return -1;
}

Field Query::fieldByName(const QString& name)
{
    requireActive();
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Поле \"%1\" не найдено").arg(name));
    return Field(this, i);
}

int Query::recNo() const { return cur_ < 0 ? -1 : cur_ + 1; }

void Query::setCurrent(int index)
{
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else {
        cur_ = std::clamp(index, 0, int(view_.size()) - 1);
        eof_ = bof_ = false;
    }
    emit currentChanged(recNo());
}

void Query::setRecNo(int n)
{
    requireActive();
    if (n < 1 || view_.empty()) return;
    if (n == recNo()) return;
    setCurrent(n - 1);
}

void Query::first()
{
    requireActive();
    setCurrent(0);
}
void Query::last()
{
    requireActive();
    setCurrent(int(view_.size()) - 1);
}

void Query::next()
{
    requireActive();
    if (view_.empty() || cur_ >= int(view_.size()) - 1) {
        eof_ = true;
        return;
    }
    setCurrent(cur_ + 1);
}

void Query::prior()
{
    requireActive();
    if (view_.empty() || cur_ <= 0) {
        bof_ = true;
        return;
    }
    setCurrent(cur_ - 1);
}

void Query::setFilter(const QString& text)
{
    if (res_ && filtered_) Filter::parse(text, filterSource_); // a text it cannot read leaves the filter as it was
    filterText_ = text;
    if (res_ && filtered_) {
        rebuildView();
        emit reset();
        emit currentChanged(recNo());
    }
}

void Query::setFiltered(bool on)
{
    if (filtered_ == on) return;
    filtered_ = on;
    if (res_) {
        rebuildView();
        emit reset();
        emit currentChanged(recNo());
    }
}

void Query::setSort(const QString& sort)
{
    if (stream_ && !sort.trimmed().isEmpty()) fetchAll(); // an order of every row
    sort_ = sort;
    if (res_) {
        rebuildView();
        emit reset();
        emit currentChanged(recNo());
    }
}

void Query::rebuildView()
{
    std::vector<int> v;
    if (filtered_ && !filterText_.trimmed().isEmpty()) {
        const Filter f = Filter::parse(filterText_, filterSource_);
        v.reserve(rows_.size());
        for (int r : rows_)
            if (f.matches(r)) v.push_back(r);
    } else {
        v = rows_;
    }
    if (!sort_.trimmed().isEmpty()) {
        struct Key {
            int col;
            bool desc;
        };
        std::vector<Key> keys;
        for (const QString& part : sort_.split(u',', Qt::SkipEmptyParts)) {
            const QStringList w = part.simplified().split(u' ');
            const int col = fieldIndex(w.value(0));
            if (col < 0) throw DbError(QStringLiteral("Поле \"%1\" не найдено").arg(w.value(0)));
            keys.push_back({col, w.value(1).compare(u"DESC", Qt::CaseInsensitive) == 0});
        }
        std::stable_sort(v.begin(), v.end(), [&](int a, int b) {
            for (const Key& k : keys) {
                const char* x = rowCell(a, k.col);
                const char* y = rowCell(b, k.col);
                int c;
                if (!x || !y) c = (x ? 1 : 0) - (y ? 1 : 0);
                else if (numericKind(cols_[size_t(k.col)].kind)) {
                    const double dx = std::strtod(x, nullptr), dy = std::strtod(y, nullptr);
                    c = dx < dy ? -1 : (dx > dy ? 1 : 0);
                } else c = QString::fromUtf8(x).compare(QString::fromUtf8(y), Qt::CaseInsensitive);
                if (c != 0) return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    view_ = std::move(v);
    // a new filter or order starts on the first record
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else {
        cur_ = 0;
        eof_ = bof_ = false;
    }
}

bool Query::locate(const QString& field, const QVariant& value, bool caseInsensitive)
{
    requireActive();
    const int col = fieldIndex(field);
    if (col < 0) throw DbError(QStringLiteral("Поле \"%1\" не найдено").arg(field));
    const bool numeric = numericKind(cols_[size_t(col)].kind);
    bool isNum = false;
    const double num = value.toDouble(&isNum);
    QString wanted = value.toString();
    while (wanted.endsWith(u' ')) wanted.chop(1);
    for (int i = 0; i < int(view_.size()); ++i) {
        const char* c = rowCell(view_[size_t(i)], col);
        if (!c) {
            if (value.isNull() || !value.isValid()) {
                setCurrent(i);
                return true;
            }
            continue;
        }
        bool hit;
        if (numeric && isNum) hit = std::strtod(c, nullptr) == num;
        else {
            QString s = QString::fromUtf8(c);
            while (s.endsWith(u' ')) s.chop(1);
            hit = s.compare(wanted, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
        }
        if (hit) {
            setCurrent(i);
            return true;
        }
    }
    return false;
}

// ---- table mode ------------------------------------------------------------

QVariant Query::decode(const char* c, FieldKind kind)
{
    if (!c) return QVariant();
    switch (kind) {
    case FieldKind::Integer:
        return QVariant(qlonglong(std::strtoll(c, nullptr, 10)));
    case FieldKind::Float:
    case FieldKind::Numeric:
        return QVariant(parseNumber(c));
    case FieldKind::Date:
        return QVariant(QDate::fromString(QString::fromLatin1(c, 10), Qt::ISODate));
    case FieldKind::DateTime:
        return QVariant(parseTimestamp(c));
    case FieldKind::Bool:
        return QVariant(*c == 't');
    default:
        return QVariant(QString::fromUtf8(c));
    }
}

QByteArray Query::encode(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble()).toUtf8();
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    case QMetaType::Bool:
        return v.toBool() ? "t" : "f";
    default:
        return v.toString().toUtf8();
    }
}

int Query::storeOwned(OwnedRow row)
{
    owned_.push_back(std::move(row));
    return -int(owned_.size());
}

Query::OwnedRow Query::rowFromResult(pg_result* res, int r) const
{
    // Values of the returned table row under the query's column names; columns the table
    // does not have (computed ones) keep what the record buffer holds.
    OwnedRow out = buffer_;
    const int nf = PQnfields(res);
    for (int i = 0; i < nf; ++i) {
        const int col = fieldIndex(QString::fromUtf8(PQfname(res, i)));
        if (col < 0) continue;
        out[size_t(col)] = PQgetisnull(res, r, i) ? std::nullopt : std::optional<QByteArray>(QByteArray(PQgetvalue(res, r, i)));
    }
    return out;
}

void Query::append()
{
    requireActive();
    if (updateTable_.isEmpty()) throw DbError(QStringLiteral("Набор данных только для чтения"));
    buffer_.assign(cols_.size(), std::nullopt);
    modified_.assign(cols_.size(), false);
    state_ = State::Insert;
}

void Query::edit()
{
    requireCurrent();
    if (updateTable_.isEmpty()) throw DbError(QStringLiteral("Набор данных только для чтения"));
    if (state_ == State::Edit || state_ == State::Insert) return;
    buffer_.assign(cols_.size(), std::nullopt);
    for (size_t c = 0; c < cols_.size(); ++c) {
        const char* v = rowCell(view_[size_t(cur_)], int(c));
        if (v) buffer_[c] = QByteArray(v);
    }
    modified_.assign(cols_.size(), false);
    state_ = State::Edit;
}

void Query::cancel()
{
    if (state_ == State::Insert || state_ == State::Edit) state_ = State::Browse;
}

void Query::post()
{
    if (state_ != State::Insert && state_ != State::Edit) return;
    std::vector<int> changed;
    for (size_t c = 0; c < cols_.size(); ++c)
        if (modified_[c]) changed.push_back(int(c));
    const int keyCol = fieldIndex(keyField_);
    QString sql;
    std::vector<QByteArray> vals;
    if (state_ == State::Insert) {
        QStringList names, marks;
        for (int c : changed) {
            names << cols_[size_t(c)].name;
            marks << u'$' + QString::number(names.size());
        }
        sql = names.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(updateTable_)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *").arg(updateTable_, names.join(u", "), marks.join(u", "));
    } else {
        if (changed.empty()) {
            state_ = State::Browse;
            return;
        }
        if (keyCol < 0) throw DbError(QStringLiteral("Нет ключевого поля \"%1\"").arg(keyField_));
        QStringList sets;
        for (int c : changed) sets << QStringLiteral("%1 = $%2").arg(cols_[size_t(c)].name).arg(sets.size() + 1);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $%4 RETURNING *")
                  .arg(updateTable_, sets.join(u", "), keyField_)
                  .arg(sets.size() + 1);
    }
    std::vector<const char*> ptrs;
    for (int c : changed) ptrs.push_back(buffer_[size_t(c)] ? buffer_[size_t(c)]->constData() : nullptr);
    QByteArray key;
    if (state_ == State::Edit) {
        const char* k = rowCell(view_[size_t(cur_)], keyCol);
        key = k ? QByteArray(k) : QByteArray();
        ptrs.push_back(key.constData());
    }
    const Result res = conn_->exec(sql.toUtf8(), int(ptrs.size()), nullptr, ptrs.empty() ? nullptr : ptrs.data());
    if (res.rows() == 0) throw DbError(QStringLiteral("Запись не найдена: её удалил другой пользователь"));
    OwnedRow row = rowFromResult(res.get(), 0);
    const int ref = storeOwned(std::move(row));
    if (state_ == State::Insert) {
        rows_.push_back(ref);
        view_.push_back(ref);
        state_ = State::Browse;
        emit reset();
        setCurrent(int(view_.size()) - 1);
    } else {
        const int old = view_[size_t(cur_)];
        std::replace(rows_.begin(), rows_.end(), old, ref);
        view_[size_t(cur_)] = ref;
        state_ = State::Browse;
        emit recordChanged(cur_);
    }
}

void Query::remove()
{
    requireCurrent();
    if (updateTable_.isEmpty()) throw DbError(QStringLiteral("Набор данных только для чтения"));
    const int keyCol = fieldIndex(keyField_);
    if (keyCol < 0) throw DbError(QStringLiteral("Нет ключевого поля \"%1\"").arg(keyField_));
    const int ref = view_[size_t(cur_)];
    const char* k = rowCell(ref, keyCol);
    const QByteArray key = k ? QByteArray(k) : QByteArray();
    const char* ptr = key.constData();
    const QString statement =
        removeStatement_.isEmpty() ? QStringLiteral("DELETE FROM %1 WHERE %2 = $1").arg(updateTable_, keyField_) : removeStatement_;
    conn_->exec(statement.toUtf8(), 1, nullptr, &ptr);
    rows_.erase(std::find(rows_.begin(), rows_.end(), ref));
    view_.erase(view_.begin() + cur_);
    const int at = cur_;
    emit reset();
    setCurrent(at);
}

size_t Query::memoryUsage() const
{
    size_t bytes = res_.memorySize() + rows_.capacity() * sizeof(int) + view_.capacity() * sizeof(int);
    for (const Result& r : more_) bytes += r.memorySize();
    for (const OwnedRow& r : owned_)
        for (const auto& v : r) bytes += sizeof(v) + (v ? size_t(v->capacity()) : 0);
    return bytes;
}

} // namespace db
