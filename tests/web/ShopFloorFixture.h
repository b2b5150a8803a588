#pragma once
// The shop-floor server started on a database of the test's own, in a cluster where people log in
// with their passwords as on a plant's server (tests/support/private-cluster accounts), and a
// headless Chromium to use it as a foreman or a worker does.
#include "support/ProgramTest.h"
#include "web/WebDriver.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

namespace testing_support {

// The server's JSON API asked directly, as a script would, with the cookie and token of a login.
class ApiClient {
public:
    explicit ApiClient(QString base) : base_(std::move(base)) {}
    // POST /api/login; the answer (its token kept for the writes).
    QJsonObject logIn(const QString& login, const QString& password);
    QJsonObject get(const QString& path, int* status = nullptr);
    QJsonObject post(const QString& path, const QJsonObject& body, int* status = nullptr, bool withToken = true);
    QList<QByteArray> setCookies() const { return setCookies_; }
    QString token;

private:
    QJsonObject send(const QByteArray& method, const QString& path, const QJsonObject& body, int* status, bool withToken);
    QString base_;
    QNetworkAccessManager net_;
    QList<QByteArray> setCookies_;
};

class ShopFloorTest : public ProgramTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    QString templateName() const override { return QStringLiteral("orbis_demo"); }
    void SetUp() override;
    void TearDown() override;

    // A login role of the group with a password of its own; a worker's bound to that worker.
    QString account(const QString& group, qint64 worker = 0);
    QString password(const QString& login) const { return passwords_.value(login); }
    // The login page, filled in and sent; waits for the page it leads to.
    void logIn(const QString& login);
    // The shift page on a date and shift, the list of that date and shift loaded.
    void showShift(const QDate& d, int shift);
    // Starts a server on the test's database (SetUp starts one); its address ("http://127.0.0.1:PORT").
    QString startServer(const QStringList& extra = {});
    // Stops every server started (their sessions go with them), as a restart of the program does.
    void stopServers();

    QString base;
    static WebDriver* browser;

private:
    std::vector<std::unique_ptr<QProcess>> servers_;
    QHash<QString, QString> passwords_;
    static QTemporaryDir* cluster_;
    static QByteArray sharedPort_;
};

} // namespace testing_support
