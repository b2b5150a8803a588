#pragma once
// A database of the test's own, cloned from a template of the cluster that ./test started.
#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <QString>
#include <map>
#include <memory>
#include <utility>

namespace testing_support {

// Port and host of the test cluster; the test fails with a clear message when ./test did not start one.
QString clusterPort();
QString clusterHost();
QString clusterUser();

// ODBC-style connection string to a database of the test cluster, as its superuser.
QString connectionString(const QString& database);
// The same as another login.
QString connectionStringAs(const QString& database, const QString& user, const QString& password);
// The same naming no login: the program then comes in through its gate, as on a plant.
QString connectionStringWithoutLogin(const QString& database);

// Creates a database from a template ("orbis_schema": the schema alone; "orbis_demo": with the
// demo plant) and drops it again; names are unique per process and test.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& templ);
    ~ScratchDatabase();
    const QString& name() const { return name_; }

private:
    QString name_;
};

// The program's roles, each through its single-word login (a member of the role's group): what a
// test runs as to see what the server lets that person do.
enum class As { Admin, Analyst, Foreman, Warehouse };
// The login and the password of the role's word.
std::pair<QString, QString> wordLogin(As role);

class DbTest : public ::testing::Test {
protected:
    virtual QString templateName() const { return QStringLiteral("orbis_schema"); }
    void SetUp() override;
    void TearDown() override;

    // A connection to the test's database as the role, opened on first use and kept for the test:
    // the code under test runs on it, so the server's grants and functions hold as on a plant.
    // `conn` (the cluster's superuser) only sets a test's rows up and reads what was written.
    db::Connection& as(As role);

    // Runs statements on the test's connection.
    void exec(const QString& sql);
    qint64 scalarInt(const QString& sql, const QVariantList& params = {});
    QString scalarText(const QString& sql, const QVariantList& params = {});

    std::unique_ptr<ScratchDatabase> database;
    db::Connection conn;

private:
    std::map<As, std::unique_ptr<db::Connection>> roles_;
};

class DemoDbTest : public DbTest {
protected:
    QString templateName() const override { return QStringLiteral("orbis_demo"); }
};

} // namespace testing_support
