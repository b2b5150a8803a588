#pragma once
// The people who may log in ("Сервис → Пользователи"). An account is a PostgreSQL login role in its
// role's group; the server keeps its password (a SCRAM secret computed here, so the password never
// travels in a statement); the server's functions (db/accounts.sql) refuse anyone but the
// administrator, and touch no role of the cluster but the program's own.
#include "core/Access.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
}

namespace app {

struct Account {
    QString login, fullName;
    Role role = Role::None;
    bool enabled = false; // may connect to this database
    bool word = false; // a single-word login (its password is the word)
    qint64 workerId = 0; // a worker's account: the worker whose month the shop floor's page shows
    QString workerName;
};

// Every account, people first, then the word logins; by login.
std::vector<Account> listAccounts(db::Connection& c);

void createAccount(db::Connection& c, const QString& login, const QString& fullName, Role role, const QString& password);
void setAccountRole(db::Connection& c, const QString& login, Role role);
void setAccountPassword(db::Connection& c, const QString& login, const QString& password);
void setAccountName(db::Connection& c, const QString& login, const QString& fullName);
void setAccountEnabled(db::Connection& c, const QString& login, bool enabled);
// Binds a worker's account to a worker of the list; 0 unbinds it.
void bindWorker(db::Connection& c, const QString& login, qint64 workerId);

// Whether the plant keeps single-word login (the word logins may connect); on for a new or upgraded
// database.
bool singleWordLogin(db::Connection& c);
void setSingleWordLogin(db::Connection& c, bool keep);

// The shortest password the users window accepts, and the shortest word of a single-word login (a
// word guessed on a server whose logins fail one a second falls in minutes when it is four digits).
// The server keeps only the password's SCRAM secret, so it cannot tell a short one: the program does.
constexpr int kMinPasswordLength = 6;
constexpr int kMinWordLength = 8;

// A word's new password, refused when shorter than kMinWordLength (setAccountPassword otherwise).
void setWord(db::Connection& c, const QString& wordLogin, const QString& word);

// The word logins whose words are still those shipped with the program: the administrator's first
// login asks for new ones (or gives single-word login up).
QStringList wordsAsShipped(db::Connection& c);

// The builds the persons' logins ran, newest first, and the stamp the database keeps: a build older
// than the stamp stops at the version gate. The administrator's login raises it to his build; he may
// set it by hand ("Сервис → Версия программы"), lower too.
struct BuildSeen {
    int date = 0, time = 0; // the build's stamp (YYYYMMDD, seconds of the day)
    QString lastLogin;
    QDateTime firstSeen, lastSeen;
};
std::vector<BuildSeen> buildsSeen(db::Connection& c);
void setBuildStamp(db::Connection& c, int date, int time);

} // namespace app
