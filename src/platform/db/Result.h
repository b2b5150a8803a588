#pragma once
// The result of one statement, owned: it is freed when the Result goes, whichever way its holder
// is left (an exception included). Values are read as the server sent them, in text form.
#include <QByteArray>
#include <QString>

struct pg_result;

namespace db {

class Result {
public:
    Result() = default;
    explicit Result(pg_result* r) : r_(r) {}
    ~Result();
    Result(Result&& other) noexcept : r_(other.r_) { other.r_ = nullptr; }
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    explicit operator bool() const { return r_ != nullptr; }

    int rows() const;
    int columns() const;
    QString columnName(int column) const;
    unsigned int columnType(int column) const; // the type's OID
    int columnModifier(int column) const; // the type's modifier (numeric(10,2), varchar(n)); -1 for none
    // The rows a statement touched (insert, update, delete, select); 0 when it does not say.
    long long affectedRows() const;

    bool isNull(int row, int column) const;
    // The value's text as sent; nullptr for NULL. Lives as long as the result.
    const char* raw(int row, int column) const;
    QByteArray bytes(int row, int column) const; // empty for NULL
    QString text(int row, int column) const; // UTF-8; empty for NULL
    qint64 integer(int row, int column) const; // 0 for NULL
    double number(int row, int column) const; // 0 for NULL
    bool boolean(int row, int column) const; // "t"; false for NULL

    // The bytes the result takes in memory.
    size_t memorySize() const;

    pg_result* get() const { return r_; }

private:
    pg_result* r_ = nullptr;
};

} // namespace db
