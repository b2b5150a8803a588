// Nothing typed on the shop floor is lost: a record carries the id the page made for it, so one
// sent twice (its answer lost on the way) is stored once; without a network it waits in the
// tablet's outbox and goes when the server answers again, a refusal on arrival coming back to the
// foreman; the form's draft and the pages outlive a reload, a server restart and an ended session;
// the page is an installable app whose pages a tablet opens without a network.
#include "web/ShopFloorFixture.h"

#include "platform/db/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace testing_support {
namespace {

const QDate kDay(2026, 11, 8); // a Sunday without records in the demo plant
const QDate kClosing(2026, 10, 14); // in a month closed while a record for it waits on the tablet

// Between the browser and the server: passes every byte on, but may hold the answer to the next
// save a while, or let the save reach the server and close the browser's socket instead of
// answering, as a Wi-Fi gap does.
class Proxy : public QObject {
public:
    enum class Next { Pass, Slow, Drop };
    explicit Proxy(quint16 target) : target_(target)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* browser = server_.nextPendingConnection()) pair(browser);
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    Next next = Next::Pass;
    int dropped = 0;

private:
    void pair(QTcpSocket* browser)
    {
        auto* server = new QTcpSocket(browser);
        auto saving = std::make_shared<Next>(Next::Pass);
        server->connectToHost(QHostAddress::LocalHost, target_);
        connect(browser, &QTcpSocket::readyRead, server, [this, browser, server, saving] {
            const QByteArray bytes = browser->readAll();
            // (a lost answer stays lost for the browser's own retry of the request too)
            if (bytes.contains("POST /api/records ")) *saving = next == Next::Drop ? next : std::exchange(next, Next::Pass);
            server->write(bytes);
        });
        connect(server, &QTcpSocket::readyRead, browser, [this, browser, server, saving] {
            const QByteArray bytes = server->readAll();
            if (*saving == Next::Drop) {
                ++dropped;
                browser->abort();
                browser->deleteLater();
                return;
            }
            if (*saving == Next::Slow) {
                QTimer::singleShot(2500, browser, [browser, bytes] { browser->write(bytes); });
                *saving = Next::Pass;
                return;
            }
            browser->write(bytes);
        });
        connect(browser, &QTcpSocket::disconnected, browser, &QObject::deleteLater);
        connect(server, &QTcpSocket::disconnected, browser, [browser] { browser->disconnectFromHost(); });
    }
    QTcpServer server_;
    quint16 target_;
};

class NothingLostTest : public ShopFloorTest {
protected:
    void SetUp() override
    {
        ShopFloorTest::SetUp();
        const qint64 group = plant.group(QStringLiteral("Корпуса"));
        const qint64 item = plant.item(QStringLiteral("КС-12"), group);
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {12.5});
        worker = plant.worker(QStringLiteral("Тестов Пётр Ильич"));
    }
    void TearDown() override
    {
        browser->cdp(QStringLiteral("Network.emulateNetworkConditions"), network(true));
        ShopFloorTest::TearDown();
    }
    static QJsonObject network(bool online)
    {
        return {{QStringLiteral("offline"), !online},
                {QStringLiteral("latency"), 0},
                {QStringLiteral("downloadThroughput"), -1},
                {QStringLiteral("uploadThroughput"), -1}};
    }
    // The tablet's Wi-Fi, as DevTools switches it for the page.
    void online(bool up)
    {
        browser->cdp(QStringLiteral("Network.enable"));
        browser->cdp(QStringLiteral("Network.emulateNetworkConditions"), network(up));
    }
    // "Добавить", the worker and the operation picked, the numbers typed; not sent yet.
    void fillRecord(const QString& quantity, const QString& hours)
    {
        browser->click(QStringLiteral("#add"));
        browser->type(QStringLiteral("#worker"), QStringLiteral("тестов"));
        browser->click(QStringLiteral("#worker-choices li"));
        browser->type(QStringLiteral("#operation"), QStringLiteral("кс-12 сбор"));
        browser->click(QStringLiteral("#operation-choices li"));
        EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('price').value !== ''")));
        browser->clear(QStringLiteral("#quantity"));
        browser->type(QStringLiteral("#quantity"), quantity);
        browser->type(QStringLiteral("#hours"), hours);
    }
    QString value(const QString& id)
    {
        return browser->script(QStringLiteral("return document.getElementById(arguments[0]).value"), {id}).toString();
    }
    QString said(const QString& id)
    {
        return browser->script(QStringLiteral("return document.getElementById(arguments[0]).textContent"), {id}).toString();
    }
    bool shown(const QString& id)
    {
        return !browser->script(QStringLiteral("return document.getElementById(arguments[0]).hidden"), {id}).toBool();
    }
    qint64 stored(const QDate& d)
    {
        return plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where w_id = %1 and data = '%2'")
                                .arg(worker)
                                .arg(d.toString(Qt::ISODate)));
    }
    // With ORBIS_PICTURES=DIR: the page as a tablet and a phone show it, into DIR (to be looked at).
    void picture(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ORBIS_PICTURES");
        if (dir.isEmpty()) return;
        for (const auto& [size, w, h] : {std::tuple{"tablet", 800, 1280}, std::tuple{"phone", 360, 740}}) {
            browser->emulate(w, h, true);
            QTest::qWait(300);
            QFile f(QStringLiteral("%1/%2-%3.png").arg(dir, name, QString::fromLatin1(size)));
            if (f.open(QIODevice::WriteOnly)) f.write(browser->screenshot());
        }
        browser->emulate(1280, 900, false);
    }
    qint64 op = 0, worker = 0;
};

// The server keeps the page's id with the record: the same record sent again, as the foreman's own
// role or through the page's API, answers "уже записано" with the record as stored, never the
// duplicate's message, whatever the month's state by then; under another id it is the duplicate it
// always was.
TEST_F(NothingLostTest, ARecordSentTwiceIsStoredOnce)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString save = QStringLiteral(
        "select outcome, message, price, id from accounts_dep.save_shift_record(0, 0, $1, $2, 5, 1, 4, null, $3, 1, null, $4)");
    db::Connection& foreman = as(As::Foreman);
    const db::Result first = foreman.exec(save, {worker, op, kDay, id});
    ASSERT_EQ(first.text(0, 0), QStringLiteral("saved"));
    // the month closed meanwhile, the same record sent again: what is stored, not a refusal
    conn.execute(QStringLiteral("insert into accounts_dep.closed_month (year, month) values (2026, 11)"));
    const db::Result again = foreman.exec(save, {worker, op, kDay, id});
    EXPECT_EQ(again.text(0, 0) + u' ' + again.text(0, 1), QStringLiteral("already уже записано"));
    EXPECT_EQ(again.integer(0, 3), first.integer(0, 3));
    EXPECT_EQ(again.number(0, 2), first.number(0, 2));
    conn.execute(QStringLiteral("delete from accounts_dep.closed_month"));
    EXPECT_EQ(stored(kDay), 1);
    // the same worker, operation, day and shift under another id is the duplicate it always was
    EXPECT_EQ(foreman.exec(save, {worker, op, kDay, QUuid::createUuid().toString(QUuid::WithoutBraces)}).text(0, 0),
              QStringLiteral("duplicate"));
    // the id is the record's own: nobody writes it but the save
    EXPECT_THROW(foreman.execute(QStringLiteral("update accounts_dep.smena set client_id = null")), db::DbError);

    // through the page's API, as a tablet whose first answer was lost sends it again
    const QString login = account(QStringLiteral("orbis_foreman"));
    ApiClient api(base);
    api.logIn(login, password(login));
    const QJsonObject record{{QStringLiteral("worker"), worker},
                             {QStringLiteral("operation"), op},
                             {QStringLiteral("quantity"), QStringLiteral("3")},
                             {QStringLiteral("rejects"), QStringLiteral("0")},
                             {QStringLiteral("hours"), QStringLiteral("2")},
                             {QStringLiteral("date"), kDay.toString(Qt::ISODate)},
                             {QStringLiteral("shift"), 2},
                             {QStringLiteral("clientId"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    const QJsonObject saved = api.post(QStringLiteral("/api/records"), record);
    ASSERT_TRUE(saved.value(QStringLiteral("saved")).toBool()) << QJsonDocument(saved).toJson().toStdString();
    int status = 0;
    const QJsonObject twice = api.post(QStringLiteral("/api/records"), record, &status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(twice.value(QStringLiteral("already")).toBool());
    EXPECT_EQ(twice.value(QStringLiteral("message")).toString(), QStringLiteral("уже записано"));
    EXPECT_EQ(twice.value(QStringLiteral("id")), saved.value(QStringLiteral("id")));
    EXPECT_EQ(stored(kDay), 2);
    // an id that is not one is refused before anything is written
    QJsonObject forged = record;
    forged.insert(QStringLiteral("clientId"), QStringLiteral("1; drop table x"));
    forged.insert(QStringLiteral("shift"), 3);
    api.post(QStringLiteral("/api/records"), forged, &status);
    EXPECT_EQ(status, 422);
    EXPECT_EQ(stored(kDay), 2);
}

// A save that waits too long for a lock held elsewhere (or loses the database connection) is not a
// refusal: 503, so a record sent from the outbox stays there to be sent again (the open form says the
// message and keeps what was typed); sent again once the lock is gone, it is saved.
TEST_F(NothingLostTest, ASaveThatCannotFinishNowIsKeptForLaterNotRefused)
{
    const QString login = account(QStringLiteral("orbis_foreman"));
    conn.execute(QStringLiteral("alter role %1 set lock_timeout = '300ms'").arg(login));
    ApiClient api(base);
    api.logIn(login, password(login));
    const QJsonObject record{{QStringLiteral("worker"), worker},
                             {QStringLiteral("operation"), op},
                             {QStringLiteral("quantity"), QStringLiteral("3")},
                             {QStringLiteral("rejects"), QStringLiteral("0")},
                             {QStringLiteral("hours"), QStringLiteral("2")},
                             {QStringLiteral("date"), kDay.toString(Qt::ISODate)},
                             {QStringLiteral("shift"), 1},
                             {QStringLiteral("clientId"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    conn.execute(QStringLiteral("begin"));
    conn.execute(QStringLiteral("lock table accounts_dep.smena in exclusive mode"));
    int status = 0;
    const QJsonObject held = api.post(QStringLiteral("/api/records"), record, &status);
    conn.execute(QStringLiteral("rollback"));
    EXPECT_EQ(status, 503) << QJsonDocument(held).toJson().toStdString();
    EXPECT_TRUE(held.value(QStringLiteral("again")).toBool());
    EXPECT_EQ(stored(kDay), 0);
    EXPECT_TRUE(api.post(QStringLiteral("/api/records"), record, &status).value(QStringLiteral("saved")).toBool());
    EXPECT_EQ(stored(kDay), 1);
}

// A save whose answer is lost after it reached the server: the page keeps the record in its
// outbox (another foreman logging in on the tablet is told of it and sends none of it), sends it
// again at its own foreman's next login with the same id and is told it is stored; one record. A
// slow save says "Сохраняется…", takes one tap however many come, and "Отмена" waits for its answer.
TEST_F(NothingLostTest, AnAnswerLostOnTheWayLeavesOneRecordAndOneTapSavesOnce)
{
    Proxy proxy(QUrl(base).port());
    base = proxy.address();
    const QString login = account(QStringLiteral("orbis_foreman"));
    logIn(login);
    showShift(kDay, 1);
    fillRecord(QStringLiteral("7"), QStringLiteral("3"));
    proxy.next = Proxy::Next::Drop;
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox-said').textContent === 'не отправлено: 1'")))
        << said(QStringLiteral("list-said")).toStdString() << " / " << said(QStringLiteral("entry-error")).toStdString();
    EXPECT_GE(proxy.dropped, 1);
    proxy.next = Proxy::Next::Pass;
    EXPECT_TRUE(browser->script(QStringLiteral("return document.getElementById('entry').hidden")).toBool());
    EXPECT_EQ(stored(kDay), 1) << "the save reached the server";
    // another foreman on the same tablet: told that a record of someone else's waits, sends none of it
    browser->click(QStringLiteral("#logout"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return location.pathname === '/login'")));
    logIn(account(QStringLiteral("orbis_foreman")));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return !document.getElementById('outbox-others').hidden")));
    EXPECT_EQ(said(QStringLiteral("outbox-said")), QStringLiteral("не отправлено: 0"));
    EXPECT_TRUE(said(QStringLiteral("outbox-others")).contains(QStringLiteral("другого мастера: 1")))
        << said(QStringLiteral("outbox-others")).toStdString();
    browser->click(QStringLiteral("#logout"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return location.pathname === '/login'")));
    // back under his own login it is sent again: the server answers that it has it; nothing doubled
    logIn(login);
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox').hidden && "
                                                "document.getElementById('list-said').textContent.startsWith('Отправлено')")));
    EXPECT_TRUE(said(QStringLiteral("list-said")).startsWith(QStringLiteral("Отправлено с планшета: 1.")))
        << said(QStringLiteral("list-said")).toStdString();
    showShift(kDay, 1);
    EXPECT_EQ(browser->script(QStringLiteral("return document.querySelectorAll('#records .card').length")).toInt(), 1);
    EXPECT_EQ(browser->script(QStringLiteral("return document.querySelectorAll('#records .undo').length")).toInt(), 0)
        << "a record that went from the outbox is offered no \"Отменить\"";
    EXPECT_EQ(stored(kDay), 1);
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where client_id is not null")), 1);

    // a slow answer: three taps, "Сохраняется…", and "Отмена" that waits; one more record
    showShift(kDay, 2);
    fillRecord(QStringLiteral("4"), QStringLiteral("2"));
    proxy.next = Proxy::Next::Slow;
    browser->script(QStringLiteral("const b = document.getElementById('save'); b.click(); b.click(); b.click();"));
    EXPECT_EQ(
        browser
            ->script(QStringLiteral("const b = document.getElementById('save'); return b.textContent + (b.disabled ? ' (disabled)' : '')"))
            .toString(),
        QStringLiteral("Сохраняется… (disabled)"));
    browser->click(QStringLiteral("#cancel"));
    EXPECT_FALSE(browser->script(QStringLiteral("return document.getElementById('entry').hidden")).toBool())
        << "closed over a save under way";
    EXPECT_EQ(said(QStringLiteral("cancel")), QStringLiteral("Ждём…"));
    picture(QStringLiteral("saving"));
    ASSERT_TRUE(browser->waitFor(
        QStringLiteral("return document.getElementById('entry').hidden && document.querySelectorAll('#records .card').length === 1")));
    EXPECT_TRUE(said(QStringLiteral("list-said")).startsWith(QStringLiteral("Записано.")))
        << said(QStringLiteral("list-said")).toStdString();
    EXPECT_EQ(stored(kDay), 2);
    // the record the form saved is offered "Отменить", and it takes it back
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('#records .card.fresh .undo') !== null")));
    picture(QStringLiteral("saved-undo"));
    browser->click(QStringLiteral("#records .undo"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('list-said').textContent.startsWith('Запись отменена')")))
        << said(QStringLiteral("list-said")).toStdString();
    EXPECT_EQ(stored(kDay), 1);
}

// Without a network "Записать" keeps the record on the tablet ("не отправлено: N") and it goes, once,
// when the network is back; the page opens from the tablet's copy while the server is away, with the
// form as it was typed; after a server restart the ended session says so, and after the login what
// waited is sent, the record the server refuses on arrival (its month closed meanwhile) staying with
// the server's message until the foreman drops it.
TEST_F(NothingLostTest, WithoutANetworkRecordsWaitOnTheTabletAndGoOnceTheServerAnswers)
{
    const QString login = account(QStringLiteral("orbis_foreman"));
    logIn(login);
    // the page's copy for a tablet without a network is made once the service worker runs
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return navigator.serviceWorker.controller !== null || "
                                                "(navigator.serviceWorker.ready.then(() => location.reload()), false)"),
                                 15000));
    showShift(kDay, 1);
    fillRecord(QStringLiteral("5"), QStringLiteral("4"));
    online(false);
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox-said').textContent === 'не отправлено: 1'")))
        << said(QStringLiteral("list-said")).toStdString() << " / " << said(QStringLiteral("entry-error")).toStdString() << " / "
        << browser->script(QStringLiteral("return navigator.onLine")).toBool();
    EXPECT_TRUE(shown(QStringLiteral("offline")));
    EXPECT_TRUE(said(QStringLiteral("list-said")).startsWith(QStringLiteral("Нет связи: запись сохранена на планшете")));
    // the network back: it goes at once, once
    online(true);
    // (the list is asked again once the outbox is empty: its line is the last thing said)
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox').hidden && "
                                                "document.getElementById('list-said').textContent.startsWith('Отправлено')")))
        << said(QStringLiteral("list-said")).toStdString();
    EXPECT_TRUE(said(QStringLiteral("list-said")).startsWith(QStringLiteral("Отправлено с планшета: 1.")))
        << said(QStringLiteral("list-said")).toStdString();
    EXPECT_EQ(stored(kDay), 1);
    showShift(kClosing, 2);
    fillRecord(QStringLiteral("6"), QStringLiteral("5"));
    online(false);
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox-said').textContent === 'не отправлено: 1'")));
    picture(QStringLiteral("outbox-offline"));
    // October is closed meanwhile; a third record is being typed when the server goes away
    conn.execute(QStringLiteral("insert into accounts_dep.closed_month (year, month) values (2026, 10)"));
    browser->click(QStringLiteral("#add"));
    browser->type(QStringLiteral("#quantity"), QStringLiteral("9"));
    browser->type(QStringLiteral("#hours"), QStringLiteral("2"));
    EXPECT_EQ(stored(kClosing), 0);

    // the server stops: the page comes from the tablet's copy, the typed form and the outbox with it
    const quint16 port = quint16(QUrl(base).port());
    stopServers();
    online(true);
    browser->go(base + QStringLiteral("/shift"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox-said') !== null && "
                                                "document.getElementById('outbox-said').textContent === 'не отправлено: 1'")))
        << browser->url().toStdString();
    EXPECT_FALSE(browser->script(QStringLiteral("return document.getElementById('entry').hidden")).toBool());
    EXPECT_EQ(value(QStringLiteral("quantity")), QStringLiteral("9"));
    EXPECT_EQ(value(QStringLiteral("hours")), QStringLiteral("2"));
    EXPECT_TRUE(shown(QStringLiteral("offline")));
    picture(QStringLiteral("page-from-the-tablet"));

    // the server back, its sessions gone: the page says so and keeps everything
    base = startServer({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
    browser->click(QStringLiteral("#outbox-send"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return !document.getElementById('session-ended').hidden")));
    EXPECT_EQ(said(QStringLiteral("session-ended")).simplified(),
              QStringLiteral("Сеанс закончился — войдите снова, запись сохранена на планшете Войти"));
    picture(QStringLiteral("session-ended"));
    browser->click(QStringLiteral("#login-again"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return location.pathname === '/login'")));
    // the date and shift the device remembers are another's than the form's
    browser->script(
        QStringLiteral("localStorage.setItem('orbis.shift', JSON.stringify({ date: arguments[0], shift: '1', on: arguments[1] }))"),
        {kDay.toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate)});
    logIn(login);
    // after the login: the form as typed, on its own date and shift, the closed month's record back
    // with the server's message
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox-said').textContent === 'не отправлено: 1' && "
                                                "!document.getElementById('outbox-hint').hidden")))
        << said(QStringLiteral("outbox-said")).toStdString();
    EXPECT_EQ(value(QStringLiteral("quantity")), QStringLiteral("9"));
    EXPECT_EQ(value(QStringLiteral("date")), kClosing.toString(Qt::ISODate)) << "the draft's date wins while its form is open";
    EXPECT_EQ(value(QStringLiteral("shift")), QStringLiteral("2"));
    EXPECT_EQ(stored(kDay), 1);
    EXPECT_EQ(stored(kClosing), 0);
    const QString refused = browser->text(QStringLiteral("#outbox-list .card"));
    EXPECT_TRUE(refused.contains(QStringLiteral("закрыт"))) << refused.toStdString();
    picture(QStringLiteral("outbox-refused"));
    // the outbox and its buttons within a phone's width
    browser->emulate(360, 740, true);
    EXPECT_EQ(browser->script(QStringLiteral("return document.documentElement.scrollWidth - window.innerWidth")).toInt(), 0);
    browser->emulate(1280, 900, false);
    // sent again (the page loaded once more): still one
    browser->go(base + QStringLiteral("/shift"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox-said').textContent === 'не отправлено: 1'")));
    EXPECT_EQ(stored(kDay), 1);
    // "Исправить" types over no open form; once it is closed, the record comes back into it with the
    // server's message, and stays in the outbox till it is saved or dropped
    browser->click(QStringLiteral("#outbox-list .fix"));
    EXPECT_EQ(said(QStringLiteral("entry-error")), QStringLiteral("Сначала запишите или отмените открытую позицию."));
    EXPECT_EQ(value(QStringLiteral("quantity")), QStringLiteral("9"));
    browser->click(QStringLiteral("#cancel"));
    browser->click(QStringLiteral("#outbox-list .fix"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('quantity').value === '6' && "
                                                "document.getElementById('entry-error').textContent.includes('закрыт')")))
        << said(QStringLiteral("entry-error")).toStdString();
    EXPECT_EQ(value(QStringLiteral("worker")), QStringLiteral("Тестов Пётр Ильич"));
    browser->click(QStringLiteral("#cancel"));
    EXPECT_EQ(said(QStringLiteral("outbox-said")), QStringLiteral("не отправлено: 1"));
    // dropped with two taps
    browser->click(QStringLiteral("#outbox-list .drop"));
    EXPECT_FALSE(browser->script(QStringLiteral("return document.getElementById('outbox').hidden")).toBool());
    browser->click(QStringLiteral("#outbox-list .drop"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('outbox').hidden")));
    // "Отмена" let the draft go: a reload brings no form back, and the remembered date and shift
    browser->go(base + QStringLiteral("/shift"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('records').dataset.shown !== undefined")));
    EXPECT_TRUE(browser->script(QStringLiteral("return document.getElementById('entry').hidden")).toBool());
    EXPECT_EQ(browser->script(QStringLiteral("return document.getElementById('records').dataset.shown")).toString(),
              kDay.toString(Qt::ISODate) + QStringLiteral("/1"));
}

// An installable app: the manifest and the worker with their types, the worker at the root (so it
// serves every page), the same guarding headers as every answer; the pages name the manifest.
TEST_F(NothingLostTest, ThePageIsAnInstallableApp)
{
    for (const auto& [path, type] : {std::pair{"/manifest.webmanifest", "application/manifest+json; charset=utf-8"},
                                     std::pair{"/sw.js", "text/javascript; charset=utf-8"}, std::pair{"/static/app-192.png", "image/png"},
                                     std::pair{"/static/outbox.js", "text/javascript; charset=utf-8"}}) {
        QNetworkAccessManager net;
        QNetworkReply* r = net.get(QNetworkRequest(QUrl(base + QString::fromLatin1(path))));
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << path;
        EXPECT_EQ(r->rawHeader("Content-Type"), QByteArray(type)) << path;
        EXPECT_EQ(r->rawHeader("Content-Security-Policy"),
                  QByteArray("default-src 'self'; frame-ancestors 'none'; form-action 'self'; base-uri 'none'"))
            << path;
        EXPECT_EQ(r->rawHeader("X-Content-Type-Options"), QByteArray("nosniff")) << path;
        if (QByteArray(path) == "/manifest.webmanifest") {
            const QJsonObject m = QJsonDocument::fromJson(r->readAll()).object();
            EXPECT_EQ(m.value(QStringLiteral("display")).toString(), QStringLiteral("standalone"));
            EXPECT_EQ(m.value(QStringLiteral("start_url")).toString(), QStringLiteral("/"));
            EXPECT_EQ(m.value(QStringLiteral("icons")).toArray().size(), 4);
        }
        r->deleteLater();
    }
    const QString login = account(QStringLiteral("orbis_foreman"));
    logIn(login);
    // the browser takes the app: its manifest read, the worker running and serving the page
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return navigator.serviceWorker.controller !== null || "
                                                "(navigator.serviceWorker.ready.then(() => location.reload()), false)"),
                                 15000));
    const QJsonValue manifest = browser->cdp(QStringLiteral("Page.getAppManifest"));
    EXPECT_TRUE(manifest.toObject().value(QStringLiteral("errors")).toArray().isEmpty())
        << QJsonDocument(manifest.toObject()).toJson().toStdString();
    EXPECT_TRUE(manifest.toObject().value(QStringLiteral("url")).toString().endsWith(QStringLiteral("/manifest.webmanifest")));
    // nothing the browser misses to offer "Установить приложение"
    const QJsonValue installable = browser->cdp(QStringLiteral("Page.getInstallabilityErrors"));
    EXPECT_EQ(QJsonDocument(installable.toObject()).toJson(QJsonDocument::Compact), QByteArray("{\"installabilityErrors\":[]}"));
}

} // namespace
} // namespace testing_support
