#pragma once
// A failure reported by the database or by the data-access layer itself.
#include <QString>
#include <stdexcept>

namespace db {

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sqlState = QString())
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState)
    {}

    // The server's message as it would be shown to the user.
    const QString& message() const { return message_; }
    // Five-character SQLSTATE of the server ("23505", "42P01", ...); empty for client-side errors.
    const QString& sqlState() const { return sqlState_; }

private:
    QString message_;
    QString sqlState_;
};

} // namespace db
