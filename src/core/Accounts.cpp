#include "core/Accounts.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QVariantList>

namespace app {

namespace {

QString secretFor(db::Connection& c, const QString& login, const QString& password)
{
    const QString secret = c.passwordSecret(login, password);
    if (secret.isEmpty()) throw db::DbError(QStringLiteral("Пароль не удалось подготовить к записи."));
    return secret;
}

} // namespace

std::vector<Account> listAccounts(db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select login, full_name, role, enabled, word from accounts_dep.account_list()"), {});
    std::vector<Account> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), r.text(i, 1), roleFromServerName(r.text(i, 2)), r.boolean(i, 3), r.boolean(i, 4), 0, QString()});
    // the workers' accounts' workers
    const db::Result b = c.exec(QStringLiteral("select w.login::text, w.worker_id, coalesce(p.fio, '') from accounts_dep.worker_account w"
                                               " left join accounts_dep.person p on p.id = w.worker_id"),
                                {});
    for (int i = 0; i < b.rows(); ++i)
        for (Account& a : out)
            if (a.login == b.text(i, 0)) {
                a.workerId = b.integer(i, 1);
                a.workerName = b.text(i, 2).trimmed();
            }
    return out;
}

void bindWorker(db::Connection& c, const QString& login, qint64 workerId)
{
    c.execute(QStringLiteral("select accounts_dep.account_bind_worker($1, $2)"), {login, workerId > 0 ? QVariant(workerId) : QVariant()});
}

void createAccount(db::Connection& c, const QString& login, const QString& fullName, Role role, const QString& password)
{
    c.execute(QStringLiteral("select accounts_dep.account_create($1, $2, $3, $4)"),
              {login, fullName, roleServerName(role), secretFor(c, login, password)});
}

void setAccountRole(db::Connection& c, const QString& login, Role role)
{
    c.execute(QStringLiteral("select accounts_dep.account_set_role($1, $2)"), {login, roleServerName(role)});
}

void setAccountPassword(db::Connection& c, const QString& login, const QString& password)
{
    c.execute(QStringLiteral("select accounts_dep.account_set_password($1, $2)"), {login, secretFor(c, login, password)});
}

void setAccountName(db::Connection& c, const QString& login, const QString& fullName)
{
    c.execute(QStringLiteral("select accounts_dep.account_set_name($1, $2)"), {login, fullName});
}

void setAccountEnabled(db::Connection& c, const QString& login, bool enabled)
{
    c.execute(QStringLiteral("select accounts_dep.account_enable($1, $2)"), {login, enabled});
}

bool singleWordLogin(db::Connection& c)
{
    return c
        .exec(QStringLiteral("select coalesce((select value <> 'off' from accounts_dep.settings where name = 'single_word_login'), true)"),
              {})
        .boolean(0, 0);
}

void setSingleWordLogin(db::Connection& c, bool keep)
{
    c.execute(QStringLiteral("select accounts_dep.set_single_word_login($1)"), {keep});
}

void setWord(db::Connection& c, const QString& wordLogin, const QString& word)
{
    if (word.size() < kMinWordLength)
        throw db::DbError(
            QStringLiteral("Слово для входа короче %1 знаков: его подберут за минуты. Придумайте длиннее.").arg(kMinWordLength),
            QStringLiteral("22023"));
    setAccountPassword(c, wordLogin, word);
}

QStringList wordsAsShipped(db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select * from accounts_dep.words_as_shipped()"), {});
    QStringList out;
    for (int i = 0; i < r.rows(); ++i) out << r.text(i, 0);
    return out;
}

std::vector<BuildSeen> buildsSeen(db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select d, t, last_login, (extract(epoch from first_seen) * 1000)::bigint,"
                                               " (extract(epoch from last_seen) * 1000)::bigint from accounts_dep.builds_seen()"),
                                {});
    std::vector<BuildSeen> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({int(r.integer(i, 0)), int(r.integer(i, 1)), r.text(i, 2), QDateTime::fromMSecsSinceEpoch(r.integer(i, 3)),
                       QDateTime::fromMSecsSinceEpoch(r.integer(i, 4))});
    return out;
}

void setBuildStamp(db::Connection& c, int date, int time)
{
    c.execute(QStringLiteral("select accounts_dep.set_build_stamp($1, $2)"), {date, time});
}

} // namespace app
