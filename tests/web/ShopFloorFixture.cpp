/*
 * Sets up the shop-floor web tests and the helpers they drive. Once per suite, a helper script
 * starts a private PostgreSQL cluster in a temporary folder, ORBIS_TEST_PGPORT is pointed at that
 * cluster, and one browser is started that every test shares. For each test, the base fixture's
 * setup runs first, then a fresh web server is started on a free port and its address is kept in
 * base. The account method creates login roles with random passwords and keeps them in passwords_,
 * so that logIn can drive the login page with them. ApiClient sends blocking JSON requests and
 * keeps the session token and any Set-Cookie headers.
 */
#include "web/ShopFloorFixture.h"

#include "platform/db/DbError.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <unistd.h>

namespace testing_support {

// These are shared by every test in the suite and are created and destroyed by the suite's setup
// and teardown.
WebDriver* ShopFloorTest::browser = nullptr;
QTemporaryDir* ShopFloorTest::cluster_ = nullptr;
// Holds the earlier value of ORBIS_TEST_PGPORT, so that teardown can put it back.
QByteArray ShopFloorTest::sharedPort_;

namespace {
// Waits up to three minutes for the script. It returns the script's trimmed output, or an empty
// string on a timeout or a non-zero exit, and callers take empty to mean failure.
QString privateCluster(const QString& command, const QString& dir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(ORBIS_SOURCE_DIR "/tests/support/private-cluster"), {command, dir});
    if (!p.waitForFinished(180000) || p.exitCode() != 0) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
} // namespace

// Sent without a token. If the reply has no token field, the stored token becomes an empty string.
QJsonObject ApiClient::logIn(const QString& login, const QString& password)
{
    const QJsonObject a =
        post(QStringLiteral("/api/login"), {{QStringLiteral("login"), login}, {QStringLiteral("password"), password}}, nullptr, false);
    token = a.value(QStringLiteral("token")).toString();
    return a;
}

// Never sends the token.
QJsonObject ApiClient::get(const QString& path, int* status) { return send("GET", path, {}, status, false); }

QJsonObject ApiClient::post(const QString& path, const QJsonObject& body, int* status, bool withToken)
{
    return send("POST", path, body, status, withToken);
}

// Blocks in a local event loop until the reply finishes. The status gets 0 when there is no HTTP
// status. Set-Cookie values pile up in setCookies_ across calls. A body that is not a JSON object
// gives an empty object.
QJsonObject ApiClient::send(const QByteArray& method, const QString& path, const QJsonObject& body, int* status, bool withToken)
{
    QNetworkRequest req(QUrl(base_ + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (withToken) req.setRawHeader("X-Orbis-Token", token.toLatin1());
    // Every method other than GET is sent as a POST with the JSON body.
    QNetworkReply* r = method == "GET" ? net_.get(req) : net_.post(req, QJsonDocument(body).toJson());
    // the tests' own certificate, made for the run
    QObject::connect(r, &QNetworkReply::sslErrors, r, [r] { r->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (status) *status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [k, v] : r->rawHeaderPairs())
        if (k.compare("Set-Cookie", Qt::CaseInsensitive) == 0) setCookies_ << v;
    const QJsonObject o = QJsonDocument::fromJson(r->readAll()).object();
    r->deleteLater();
    return o;
}

void ShopFloorTest::SetUpTestSuite()
{
    // The pattern's X's are replaced to give a new folder, which is removed when the object is
    // deleted in teardown.
    cluster_ = new QTemporaryDir(QStringLiteral("/tmp/orbis-web-XXXXXX"));
    // the server runs as the postgres user when the tests run as root: it must enter the folder
    QFile::setPermissions(cluster_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::ExeOther);
    // The script prints the new cluster's port.
    const QString port = privateCluster(QStringLiteral("accounts"), cluster_->path() + QStringLiteral("/pg"));
    ASSERT_FALSE(port.isEmpty()) << "the cluster with passwords did not start";
    // If the variable was unset, this is empty, and teardown then sets it to an empty value.
    sharedPort_ = qgetenv("ORBIS_TEST_PGPORT");
    qputenv("ORBIS_TEST_PGPORT", port.toLatin1());
    browser = new WebDriver;
    ASSERT_TRUE(browser->start()) << browser->error().toStdString();
}

void ShopFloorTest::TearDownTestSuite()
{
    delete browser;
    browser = nullptr;
    // The cluster is removed through the script before its folder goes.
    if (cluster_) privateCluster(QStringLiteral("remove"), cluster_->path() + QStringLiteral("/pg"));
    delete cluster_;
    cluster_ = nullptr;
    qputenv("ORBIS_TEST_PGPORT", sharedPort_);
}

void ShopFloorTest::SetUp()
{
    ProgramTest::SetUp();
    // Each test gets its own server, so no session outlives a test.
    base = startServer();
    browser->deleteCookies();
}

void ShopFloorTest::TearDown()
{
    stopServers();
    // the server's sessions are gone with it; the database can go
    ProgramTest::TearDown();
}

void ShopFloorTest::showShift(const QDate& d, int shift)
{
    // Both fields need a change event for the page to load that date and shift.
    browser->script(
        QStringLiteral("const d = document.getElementById('date'); d.value = arguments[0]; d.dispatchEvent(new Event('change'));"
                       "const s = document.getElementById('shift'); s.value = arguments[1]; s.dispatchEvent(new Event('change'));"),
        {d.toString(Qt::ISODate), QString::number(shift)});
    // the list of that date and shift, not an earlier one still standing
    EXPECT_TRUE(browser->waitFor(
        QStringLiteral("return document.getElementById('records').dataset.shown === '%1/%2'").arg(d.toString(Qt::ISODate)).arg(shift)));
}

void ShopFloorTest::stopServers()
{
    for (const auto& server : servers_) {
        server->terminate();
        // Gives each server 5 seconds to end after terminate before it is killed.
        if (!server->waitForFinished(5000)) server->kill();
    }
    servers_.clear();
}

QString ShopFloorTest::startServer(const QStringList& extra)
{
    // servers_ owns the processes; stopServers ends them all at once.
    QProcess& server = *servers_.emplace_back(std::make_unique<QProcess>());
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Listening on port 0 lets the system pick a free port. An empty file as configuration keeps
    // only the arguments given here.
    server.start(QStringLiteral(ORBIS_WEB_PROGRAM),
                 QStringList{database->name(), clusterHost(), QStringLiteral("--port"), clusterPort(), QStringLiteral("--listen"),
                             QStringLiteral("127.0.0.1:0"), QStringLiteral("--conf"), QStringLiteral("/dev/null")}
                     + extra);
    QString line;
    while (!line.contains(QStringLiteral("http")) && server.waitForReadyRead(10000)) line += QString::fromUtf8(server.readAll());
    const qsizetype at = line.indexOf(QStringLiteral("http"));
    EXPECT_GE(at, 0) << "the server printed no address: " << line.toStdString();
    return at < 0 ? QString() : line.mid(at).section(u'/', 0, 2);
}

QString ShopFloorTest::account(const QString& group, qint64 worker)
{
    static int n = 0;
    // The counter is shared by all calls in the process, and with the process id it makes the name
    // unique. For example, the third call for orbis_worker in process 4120 gives w_4120_3.
    const QString login =
        QStringLiteral("%1_%2_%3").arg(group == u"orbis_worker" ? QStringLiteral("w") : QStringLiteral("f")).arg(getpid()).arg(++n);
    // a password of this run alone, never written anywhere
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral("-Пр");
    conn.execute(QStringLiteral("create role %1 login password '%2' in role %3").arg(login, password, group));
    // the database lets in only the plant's own logins
    conn.execute(QStringLiteral("grant connect on database %1 to %2").arg(database->name(), login));
    // Only worker accounts are tied to a worker row; a foreman has none.
    if (worker > 0)
        conn.execute(QStringLiteral("insert into accounts_dep.worker_account (login, worker_id) values ($1, $2)"), {login, worker});
    // Kept by login, so that logIn can type it later.
    passwords_.insert(login, password);
    return login;
}

void ShopFloorTest::logIn(const QString& login)
{
    browser->go(base + QStringLiteral("/login"));
    browser->type(QStringLiteral("#login"), login);
    browser->type(QStringLiteral("#password"), password(login));
    browser->click(QStringLiteral("#enter"));
    // Success needs both leaving /login and a filled-in #who, waited for up to 10 seconds. A
    // failure reports the URL and the page's login error.
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return location.pathname !== '/login' && document.getElementById('who') && "
                                                "document.getElementById('who').textContent !== ''"),
                                 10000))
        << "still on " << browser->url().toStdString() << ": " << browser->text(QStringLiteral("#login-error")).toStdString();
}

} // namespace testing_support
