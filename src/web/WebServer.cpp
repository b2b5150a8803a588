/*
 * Runs the browser-facing server: HTML pages, static and app files, login and logout, and a JSON
 * API that works on each person's own database connection. Every route handler first copies what
 * it needs of the request into a Call on the server's thread. It then hands a work function to
 * answer(), which runs it at once or on pool_ and writes the result with send() as raw HTTP, only
 * while the socket is still connected. sessions_ (found by cookie) and throttle_ (login tries) are
 * shared by all handlers, including work running on the pool. readSettings fills ServerSettings,
 * the constructor adds the routes, and start() loads TLS, listens, binds the HTTP server and
 * starts the idle sweep.
 */
#include "web/WebServer.h"

#include "web/GuardedServer.h"

#include "core/Access.h"
#include "core/SchemaVersion.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtConcurrent>

namespace web {

// An answer as it goes to the socket. Qt's own answer types are not used for the answers that come
// back from the pool: its HTTP server (6.4) writes those to the request's socket even when the
// client has gone meanwhile, and the server falls over; here the socket is asked first.
struct Answer {
    // reason() gives the status its text; any status it does not list goes out as "Error".
    int status = 200;
    // type becomes Content-Type; send() takes Content-Length from body.size().
    QByteArray type, body;
    // Written after the common headers, in list order; used here for Set-Cookie, Retry-After and
    // Location.
    QList<std::pair<QByteArray, QByteArray>> headers;
};

namespace {

// The one cookie name both read by callOf and written by sessionCookie; it is 13 characters, so
// the value starts at offset 14 of "name=value".
constexpr const char* kCookie = "orbis_session";

// What a handler needs of a request, copied on the server's thread before the work goes to the pool.
struct Call {
    // Copied so pool work never touches the QHttpServerRequest, which belongs to the server's
    // thread.
    QHttpServerRequest::Method method;
    QString path;
    QUrlQuery query;
    // sessionId is filled from the Cookie header; token, origin and host are raw header values,
    // empty when the header is absent.
    QByteArray body, sessionId, token, origin, host;
    QString place; // the client's address
};

// Linear, case-insensitive scan where the first matching header wins; an absent header gives an
// empty array, which callers read as "not sent".
QByteArray header(const QHttpServerRequest& r, const QByteArray& name)
{
    for (const auto& [k, v] : r.headers())
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

Call callOf(const QHttpServerRequest& r)
{
    // The empty braces leave sessionId to the cookie loop below.
    Call c{r.method(),
           r.url().path(),
           r.query(),
           r.body(),
           {},
           header(r, "X-Orbis-Token"),
           header(r, "Origin"),
           header(r, "Host"),
           r.remoteAddress().toString()};
    // A header "a=1; orbis_session=xyz" splits into two pieces and yields "xyz"; if the cookie
    // appears twice the later one wins; with no Cookie header the single empty piece matches
    // nothing.
    for (const QByteArray& piece : header(r, "Cookie").split(';')) {
        const QByteArray kv = piece.trimmed();
        if (kv.startsWith(QByteArray(kCookie) + '=')) c.sessionId = kv.mid(qsizetype(qstrlen(kCookie)) + 1);
    }
    return c;
}

Answer json(const QJsonObject& o, int status = 200)
{
    // Compact JSON with no extra headers; callers append their own.
    return {status, "application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact), {}};
}

// Every error answer in this file has this shape: an object whose only key is "error".
Answer message(const QString& text, int status) { return json(QJsonObject{{QStringLiteral("error"), text}}, status); }

// HttpOnly keeps the id from page scripts, which send the separate token instead; with end set the
// value is empty and Max-Age=0 makes the browser drop it; Secure is added only under TLS so
// plain-HTTP setups still get the cookie back.
QByteArray sessionCookie(const QByteArray& id, bool tls, bool end = false)
{
    QByteArray c = QByteArray(kCookie) + '=' + (end ? QByteArray() : id) + "; Path=/; HttpOnly; SameSite=Strict";
    if (end) c += "; Max-Age=0";
    if (tls) c += "; Secure";
    return c;
}

// An empty body with only a Location header; used for page redirects.
Answer redirect(const QByteArray& to) { return {302, "text/plain; charset=utf-8", {}, {{"Location", to}}}; }

// Names only the statuses this file produces.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// Writes the answer with the headers every answer carries: nothing kept by caches or proxies,
// nothing framed or sniffed, scripts and styles from this server alone.
void send(QTcpSocket* socket, const Answer& a, bool tls)
{
    // The status line is built by hand because send() bypasses Qt's responder entirely.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
    auto header = [&](const QByteArray& k, const QByteArray& v) { out += k + ": " + v + "\r\n"; };
    header("Content-Type", a.type);
    // The length lets the client find the end of the answer on a kept-alive connection.
    header("Content-Length", QByteArray::number(a.body.size()));
    out += GuardedServer::commonHeaders(tls);
    for (const auto& [k, v] : a.headers) header(k, v);
    // Headers, blank line and body go out in a single write.
    socket->write(out + "\r\n" + a.body);
}

// Workers land on the month page; every other role lands on the shift page.
QString pageOf(const Person& p) { return p.role == Role::Worker ? QStringLiteral("/month") : QStringLiteral("/shift"); }

// A wrong name or password, as against a server away: the server's word for it.
bool wrongPair(const QString& m)
{
    // Matches fragments of the database's error text in English and Russian; a match means bad
    // credentials, a counted failure, and anything else is treated as the server being
    // unavailable.
    for (const char* w : {"password", "authentication", "does not exist", "парол", "аутентификац", "не существует"})
        if (m.contains(QString::fromUtf8(w), Qt::CaseInsensitive)) return true;
    return false;
}

// Rounds up to whole seconds: 1500 ms gives "2" and 1 ms gives "1", so a pending wait never shows
// as 0.
QString seconds(std::chrono::milliseconds ms) { return QString::number((ms.count() + 999) / 1000); }

} // namespace

WebServer::WebServer(ServerSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), http_(std::make_unique<QHttpServer>())
{
    // One pool thread per concurrent request (1..256 when set through readSettings); threads idle
    // for 60 s retire.
    pool_.setMaxThreadCount(settings_.threads);
    pool_.setExpiryTimeout(60000);
    // Every minute sessions_.endIdle() runs on this object's thread; the timer is started only by
    // start().
    idleCheck_.setInterval(60000);
    connect(&idleCheck_, &QTimer::timeout, this, [this] { sessions_.endIdle(); });
    // Routes are registered before start() binds the socket, so the first request already finds
    // them.
    addRoutes();
}

WebServer::~WebServer()
{
    // The HTTP server goes first, since it owns guarded_ once bound and so no new requests arrive;
    // then the destructor blocks until pool work, which captures this and uses sessions_ and
    // throttle_, has finished.
    http_.reset();
    pool_.waitForDone();
}

bool WebServer::start()
{
    // TLS is used when either path is set; readSettings already refuses one path without the
    // other.
    if (!settings_.certificate.isEmpty() || !settings_.key.isEmpty()) {
        QFile cf(settings_.certificate), kf(settings_.key);
        if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("Не удалось прочитать сертификат или ключ TLS: %1, %2").arg(settings_.certificate, settings_.key);
            return false;
        }
        // The key is read as RSA first; if that yields a null key, the file is rewound and read
        // again as EC.
        const QSslCertificate certificate(&cf, QSsl::Pem);
        const QSslKey key(&kf, QSsl::Rsa, QSsl::Pem);
        // The seek is needed because the RSA attempt has already consumed the file.
        const QSslKey ecKey = key.isNull() ? QSslKey(kf.seek(0) ? kf.readAll() : QByteArray(), QSsl::Ec, QSsl::Pem) : key;
        if (certificate.isNull() || ecKey.isNull()) {
            error_ = QStringLiteral("Сертификат или ключ TLS не читается как PEM: %1, %2").arg(settings_.certificate, settings_.key);
            return false;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(ecKey);
        // Clients are not asked for certificates; people authenticate with their database login
        // instead.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        guarded_ = new GuardedServer;
        guarded_->useTls(tls);
        tls_ = true;
    }
    // Without TLS a plain GuardedServer is made here.
    if (!guarded_) guarded_ = new GuardedServer;
    // Zero values leave GuardedServer's own defaults in place.
    if (settings_.idle.count() > 0) guarded_->setIdle(settings_.idle);
    if (settings_.socketsPerAddress > 0) guarded_->setSocketsPerAddress(settings_.socketsPerAddress);
    // port_ is set only on a successful listen, and for port 0 it takes the port actually chosen;
    // the check below relies on it staying 0 on failure.
    if (guarded_->listen(settings_.address, settings_.port)) {
        port_ = guarded_->serverPort();
        http_->bind(guarded_); // the HTTP server owns it from now on
    }
    if (port_ == 0) {
        error_ = QStringLiteral("Не удалось занять адрес %1:%2 (порт занят или нет прав).")
                     .arg(settings_.address.toString())
                     .arg(settings_.port);
        return false;
    }
    // Idle sessions are swept only once the server is listening.
    idleCheck_.start();
    return true;
}

QString WebServer::address() const
{
    QString host = settings_.address.toString();
    if (settings_.address == QHostAddress::Any || settings_.address == QHostAddress::AnyIPv4) host = QStringLiteral("127.0.0.1");
    // IPv6 literals are bracketed, e.g. ::1 becomes [::1].
    if (settings_.address.protocol() == QAbstractSocket::IPv6Protocol && settings_.address != QHostAddress::Any) host = u'[' + host + u']';
    return QStringLiteral("%1://%2:%3/").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"), host).arg(port_);
}

void WebServer::answer(QHttpServerResponder& responder, std::function<Answer()> work, bool now)
{
    // The responder is not kept: it holds the request's socket as a bare pointer. The socket is
    // watched instead, and the answer written only while it is still there.
    QPointer<QTcpSocket> socket(responder.socket());
    // Copied so the continuation does not read the member later.
    const bool tls = tls_;
    // Used for answers that only read resources or sessions and never block on the database; they
    // run synchronously on the server's thread.
    if (now) {
        send(socket, work(), tls);
        return;
    }
    // Work runs on a pool thread; then(this, ...) brings the continuation back to this object's
    // thread, where the socket lives, and it writes only if the QPointer is still set and the
    // socket is still connected.
    QtConcurrent::run(&pool_, std::move(work)).then(this, [socket, tls](const Answer& a) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) send(socket, a, tls);
    });
}

void WebServer::addRoutes()
{
    QHttpServer& h = *http_;
    const auto Get = QHttpServerRequest::Method::Get;
    const auto Post = QHttpServerRequest::Method::Post;

    // The pages: one per task, each a plain HTML file with its style and small script.
    auto page = [this](const QString& file, bool needsSession) {
        return [this, file, needsSession](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
            const Call c = callOf(r);
            answer(
                responder,
                [this, c, file, needsSession] {
                    // The cookie is looked up even for pages that need no session, so the root can
                    // choose its destination.
                    const std::shared_ptr<Session> s = c.sessionId.isEmpty() ? nullptr : sessions_.find(c.sessionId);
                    if (needsSession && !s) return redirect("/login");
                    // At the root a logged-in person goes to their own page and anyone else goes
                    // to /login.
                    if (file.isEmpty()) return redirect(s ? pageOf(s->person).toUtf8() : QByteArray("/login"));
                    // Pages come from the Qt resource tree under :/web/.
                    QFile f(QStringLiteral(":/web/") + file);
                    f.open(QIODevice::ReadOnly);
                    return Answer{200, "text/html; charset=utf-8", f.readAll(), {}};
                },
                true);
        };
    };
    h.route(QStringLiteral("/"), Get, page(QString(), false));
    h.route(QStringLiteral("/login"), Get, page(QStringLiteral("login.html"), false));
    h.route(QStringLiteral("/shift"), Get, page(QStringLiteral("shift.html"), true));
    h.route(QStringLiteral("/month"), Get, page(QStringLiteral("month.html"), true));
    // <arg> binds the file name; a name containing '/' is refused, so only top-level files of
    // :/web/ are served.
    h.route(QStringLiteral("/static/<arg>"), Get, [this](const QString& name, const QHttpServerRequest&, QHttpServerResponder&& responder) {
        answer(
            responder,
            [name] {
                static const QHash<QString, QByteArray> types = {{QStringLiteral("css"), "text/css; charset=utf-8"},
                                                                 {QStringLiteral("js"), "text/javascript; charset=utf-8"},
                                                                 {QStringLiteral("svg"), "image/svg+xml"},
                                                                 {QStringLiteral("png"), "image/png"}};
                QFile f(QStringLiteral(":/web/") + name);
                // The text after the last dot picks the type, e.g. "app.js" gives "js"; an
                // extension outside the four listed gives an empty type and a 404.
                const QByteArray type = types.value(name.section(u'.', -1));
                if (name.contains(u'/') || type.isEmpty() || !f.open(QIODevice::ReadOnly))
                    return message(QStringLiteral("Нет такой страницы."), 404);
                return Answer{200, type, f.readAll(), {}};
            },
            true);
    });

    // The installable app: its manifest, and the service worker that keeps the pages for a tablet
    // without a network, served from the root so that it serves every page of the server.
    auto appFile = [this](const QString& file, const QByteArray& type) {
        return [this, file, type](const QHttpServerRequest&, QHttpServerResponder&& responder) {
            answer(
                responder,
                [file, type] {
                    QFile f(QStringLiteral(":/web/") + file);
                    f.open(QIODevice::ReadOnly);
                    return Answer{200, type, f.readAll(), {}};
                },
                true);
        };
    };
    h.route(QStringLiteral("/manifest.webmanifest"), Get,
            appFile(QStringLiteral("manifest.webmanifest"), "application/manifest+json; charset=utf-8"));
    // sw.js is served from the root path, as the comment above requires.
    h.route(QStringLiteral("/sw.js"), Get, appFile(QStringLiteral("sw.js"), "text/javascript; charset=utf-8"));

    // Logging in: the person's own connection, opened with the name and password typed. Only from
    // this server's own page (a login sent from another site's page gets no session), only a
    // personal account (the words of the office's single-word login open nothing here), and the
    // tries of one account, or from one address, slowed down after failures.
    h.route(QStringLiteral("/api/login"), Post, [this](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
        const Call c = callOf(r);
        if (!c.origin.isEmpty() && !c.origin.endsWith("//" + c.host)) {
            answer(
                responder, [] { return message(QStringLiteral("Вход отклонён: войдите со страницы этого сервера."), 403); }, true);
            return;
        }
        // A malformed body gives an empty object, so login and password come out empty and are
        // refused below.
        const QJsonObject body = QJsonDocument::fromJson(c.body).object();
        // logins are compared without case: the tries are counted by the name in lower case, and the
        // server finds the login it means (an old one may keep capitals)
        const QString typed = body.value(QStringLiteral("login")).toString().trimmed();
        // The lower-case form is the throttle key; the typed form is what resolves the database
        // user.
        const QString login = typed.toLower();
        const QString password = body.value(QStringLiteral("password")).toString();
        // A positive wait refuses at once; otherwise every path of the work below reports back
        // through failed, ended or succeeded.
        const std::chrono::milliseconds wait = throttle_.begin(login, c.place);
        if (wait.count() > 0) {
            // not even tried before the wait is over
            answer(
                responder,
                [wait] {
                    // The same rounded wait goes into the JSON and into Retry-After, e.g. 4200 ms
                    // gives 5.
                    Answer a = json(
                        QJsonObject{{QStringLiteral("error"),
                                     QStringLiteral("Слишком много неудачных попыток входа. Повторите через %1 с.").arg(seconds(wait))},
                                    {QStringLiteral("wait"), seconds(wait).toInt()}},
                        429);
                    a.headers.append({"Retry-After", seconds(wait).toLatin1()});
                    return a;
                },
                true);
            return;
        }
        // Runs on the pool (now false) because opening a database connection blocks.
        answer(
            responder,
            [this, c, typed, login, password] {
                // Counts a failure; any wait it returns tells the page how long the next attempt
                // will be held off.
                auto refuse = [&] {
                    const std::chrono::milliseconds w = throttle_.failed(login, c.place);
                    QJsonObject o{{QStringLiteral("error"), QStringLiteral("Неверное имя пользователя или пароль.")}};
                    if (w.count() > 0) o.insert(QStringLiteral("wait"), seconds(w).toInt());
                    return json(o, 401);
                };
                // A failure that is not the person's fault: ended, so it is not counted, and the
                // client is told to retry in 30 s.
                auto busy = [&](const QString& text) {
                    throttle_.ended(login, c.place);
                    Answer a = message(text, 503);
                    a.headers.append({QByteArray("Retry-After"), QByteArray("30")});
                    return a;
                };
                // Empty fields and names with the reserved prefix are refused like a wrong
                // password and counted.
                if (login.isEmpty() || password.isEmpty() || login.startsWith(QStringLiteral("orbis_"))) return refuse();
                // Capacity is checked before a database connection is spent on the attempt.
                if (!sessions_.roomForOneMore())
                    return busy(QStringLiteral("Сервер занят: вошли все, кого он может принять. Повторите вход через минуту."));
                auto s = std::make_unique<Session>();
                // A copy of the configured server settings with the person's own user and password
                // filled in.
                db::ConnectionSettings cs = settings_.database;
                // The user comes from app::loginNamed given the typed text, not the lower-case
                // key.
                cs.user = app::loginNamed(settings_.database, typed);
                cs.password = password;
                cs.applicationName = QStringLiteral("orbis-tabel-web");
                try {
                    s->connection.open(cs);
                } catch (const db::DbError& e) {
                    // The database's error text decides between a counted wrong pair and an
                    // uncounted outage.
                    if (wrongPair(e.message())) return refuse();
                    return busy(QStringLiteral("Сервер базы данных недоступен или занят, войти нельзя. Повторите позже."));
                }
                try {
                    const int version = app::databaseSchemaVersion(s->connection);
                    // A schema older than the one this program expects answers 503 with
                    // app::schemaTooOldMessage.
                    if (version < app::kSchemaVersion) return busy(app::schemaTooOldMessage(version));
                    s->person = whoIsLoggedIn(s->connection);
                } catch (const db::DbError& e) {
                    // Failures after connecting are not counted against the login; they answer 403
                    // with the database's reason.
                    throttle_.ended(login, c.place);
                    return message(refusalText(e.message(), e.sqlState()), 403);
                }
                const Person& p = s->person;
                // Recorded before the role checks: the password was right even if the account may
                // not use the browser.
                throttle_.succeeded(login, c.place);
                // On these early returns s is destroyed, so no session is kept.
                if (p.privileged)
                    return message(
                        QStringLiteral("Под этой учётной записью в браузере не входят: сервер не ограничивает её своими правилами. "
                                       "Войдите под своей личной учётной записью."),
                        403);
                if (p.role == Role::None)
                    return message(QStringLiteral("У этой учётной записи нет роли в программе. Обратитесь к администратору."), 403);
                // A worker account must point at a worker id above zero.
                if (p.role == Role::Worker && p.worker <= 0)
                    return message(QStringLiteral("Учётная запись не привязана к работнику: обратитесь к администратору."), 403);
                // sessions_ takes ownership and hands back a shared handle carrying the new id and
                // token.
                const std::shared_ptr<Session> session = sessions_.add(std::move(s));
                // The token goes back in the body for page scripts to send as X-Orbis-Token; the
                // id travels only in the HttpOnly cookie.
                Answer a = json(QJsonObject{{QStringLiteral("login"), p.login},
                                            {QStringLiteral("role"), app::roleGroup(p.role)},
                                            {QStringLiteral("page"), pageOf(p)},
                                            {QStringLiteral("token"), QString::fromLatin1(session->token)}});
                a.headers.append({"Set-Cookie", sessionCookie(session->id, tls_)});
                return a;
            },
            false);
    });

    h.route(QStringLiteral("/api/logout"), Post, [this](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
        const Call c = callOf(r);
        answer(
            responder,
            [this, c] {
                const std::shared_ptr<Session> s = c.sessionId.isEmpty() ? nullptr : sessions_.find(c.sessionId);
                // With a session the token must match; with no or an unknown cookie the answer is
                // still 200 and clears the cookie.
                if (s && c.token != s->token) return message(QStringLiteral("Запрос отклонён: обновите страницу и повторите."), 403);
                if (s) sessions_.remove(s->id);
                Answer a = json(QJsonObject{{QStringLiteral("page"), QStringLiteral("/login")}});
                a.headers.append({"Set-Cookie", sessionCookie({}, tls_, true)});
                return a;
            },
            true);
    });

    // A request of a logged-in person: found by the cookie, a write only with the page's token and
    // from this server's own pages; the work runs on the pool, one request at a time per person.
    using Work = std::function<QJsonObject(Session&, const Call&)>;
    // Registers an API route whose work receives the session and the copied request.
    auto api = [this](QHttpServerRequest::Method method, const QString& path, Work work) {
        http_->route(path, method, [this, work](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
            const Call c = callOf(r);
            // The lookup happens on the server's thread; the shared_ptr keeps the session alive
            // for pool work even if it is removed or ends meanwhile.
            const std::shared_ptr<Session> s = c.sessionId.isEmpty() ? nullptr : sessions_.find(c.sessionId);
            // The "login" flag in the 401 body marks that a new login is needed.
            if (!s) {
                answer(
                    responder,
                    [] {
                        return json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Сеанс закончился: войдите снова.")},
                                                {QStringLiteral("login"), true}},
                                    401);
                    },
                    true);
                return;
            }
            // GET requests are exempt; any other method needs the session's token and an absent or
            // same-host Origin.
            if (c.method != QHttpServerRequest::Method::Get
                && (c.token != s->token || !(c.origin.isEmpty() || c.origin.endsWith("//" + c.host)))) {
                answer(
                    responder, [] { return message(QStringLiteral("Запрос отклонён: обновите страницу и повторите."), 403); }, true);
                return;
            }
            answer(
                responder,
                [s, c, work] {
                    // The per-session mutex serializes one person's requests on their single
                    // connection, while different people run in parallel up to the pool size.
                    std::lock_guard<std::mutex> one(s->busy);
                    try {
                        const QJsonObject o = work(*s, c);
                        // a passing failure is 503: the tablet keeps the record and sends it again
                        return json(o, o.contains(QStringLiteral("error")) ? (o.value(QStringLiteral("again")).toBool() ? 503 : 422) : 200);
                    } catch (const db::DbError& e) {
                        // Database errors map the same way: passingFailure of the SQLSTATE gives
                        // 503, anything else 422.
                        return message(refusalText(e.message(), e.sqlState()), passingFailure(e.sqlState()) ? 503 : 422);
                    }
                },
                false);
        });
    };

    // "today" is the server's date, not the tablet's.
    api(Get, QStringLiteral("/api/session"), [](Session& s, const Call&) {
        return QJsonObject{{QStringLiteral("login"), s.person.login},
                           {QStringLiteral("role"), app::roleGroup(s.person.role)},
                           {QStringLiteral("token"), QString::fromLatin1(s.token)},
                           {QStringLiteral("today"), QDate::currentDate().toString(Qt::ISODate)},
                           {QStringLiteral("mayAdd"), app::rightsOf(s.person.role).addRecords}};
    });
    // A missing or bad date gives an invalid QDate and a missing shift gives 0; both are passed on
    // unchanged.
    api(Get, QStringLiteral("/api/records"), [](Session& s, const Call& c) {
        return shiftRecords(s.connection, QDate::fromString(c.query.queryItemValue(QStringLiteral("date")), Qt::ISODate),
                            c.query.queryItemValue(QStringLiteral("shift")).toInt());
    });
    api(Get, QStringLiteral("/api/workers"), [](Session& s, const Call& c) {
        // FullyDecoded so percent-encoded search text arrives as typed.
        return findWorkers(s.connection, c.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
    });
    api(Get, QStringLiteral("/api/operations"), [](Session& s, const Call& c) {
        return findOperations(s.connection, c.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
    });
    api(Get, QStringLiteral("/api/price"), [](Session& s, const Call& c) {
        // Reads a query item as a number; a missing or non-numeric item gives 0.
        auto n = [&](const char* k) { return c.query.queryItemValue(QString::fromLatin1(k)).toLongLong(); };
        return priceJson(priceOf(s.connection, n("operation"),
                                 QDate::fromString(c.query.queryItemValue(QStringLiteral("date")), Qt::ISODate), int(n("shift")),
                                 n("copyOf")));
    });
    // A malformed body reaches recordForm as an empty object.
    api(Post, QStringLiteral("/api/records"),
        [](Session& s, const Call& c) { return saveRecord(s.connection, recordForm(QJsonDocument::fromJson(c.body).object())); });
    api(Get, QStringLiteral("/api/usual"), [](Session& s, const Call& c) {
        return quantityQuestion(s.connection, c.query.queryItemValue(QStringLiteral("worker")).toLongLong(),
                                c.query.queryItemValue(QStringLiteral("operation")).toLongLong(),
                                c.query.queryItemValue(QStringLiteral("quantity")));
    });
    api(Post, QStringLiteral("/api/undo"), [](Session& s, const Call& c) {
        // A missing id reaches undoRecord as 0.
        return undoRecord(s.connection, QJsonDocument::fromJson(c.body).object().value(QStringLiteral("id")).toInteger());
    });
    api(Get, QStringLiteral("/api/month"), [](Session& s, const Call& c) {
        // A value of the form YYYY-MM becomes its first day; a missing or bad value falls back to
        // the current month.
        const QDate m = QDate::fromString(c.query.queryItemValue(QStringLiteral("month")) + QStringLiteral("-01"), Qt::ISODate);
        const QDate month = m.isValid() ? m : QDate::currentDate();
        // The last argument tells workerMonth whether the asker's role is Worker.
        return workerMonth(s.connection, c.query.queryItemValue(QStringLiteral("worker")).toLongLong(), month.year(), month.month(),
                           s.person.role == Role::Worker);
    });

    // Anything else, whatever its method: "not here", with the headers every answer carries (the
    // router tries the rules in the order they were made, this one last; its path is a pattern)
    for (const auto m : {Get, Post, QHttpServerRequest::Method::Put, QHttpServerRequest::Method::Delete, QHttpServerRequest::Method::Head,
                         QHttpServerRequest::Method::Patch, QHttpServerRequest::Method::Options})
        h.route(QStringLiteral("/.*"), m, [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
            // Answered now on the server's thread, so even unknown paths carry the common headers
            // added by send.
            answer(
                responder, [] { return message(QStringLiteral("Нет такой страницы."), 404); }, true);
        });
}

bool readSettings(const QStringList& arguments, ServerSettings& out, QString& message)
{
    // the plant's file first, then what the command line says
    QString confPath = qEnvironmentVariable("ORBIS_TABEL_CONF", QStringLiteral("/etc/orbis-tabel.conf"));
    // Drops the program name.
    QStringList args = arguments.mid(1);
    QHash<QString, QString> values;
    // A first pass finds --conf before the file is read; the last one given wins.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == u"--conf") confPath = args[i + 1];
    QFile conf(confPath);
    // A missing or unreadable file is skipped silently and the defaults apply.
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QByteArray& line : conf.readAll().split('\n')) {
            const QString l = QString::fromUtf8(line).trimmed();
            const qsizetype eq = l.indexOf(u'=');
            if (l.startsWith(u'#') || eq < 0) continue;
            values.insert(l.left(eq).trimmed().toUpper(), l.mid(eq + 1).trimmed());
        }
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Consumes the following argument; at the end of the list it yields an empty string.
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--listen") values.insert(QStringLiteral("WEB_LISTEN"), next());
        else if (a == u"--certificate") values.insert(QStringLiteral("WEB_CERTIFICATE"), next());
        else if (a == u"--key") values.insert(QStringLiteral("WEB_KEY"), next());
        else if (a == u"--port") values.insert(QStringLiteral("PORT"), next());
        else if (a == u"--threads") values.insert(QStringLiteral("WEB_THREADS"), next());
        else if (a == u"--sessions") values.insert(QStringLiteral("WEB_SESSIONS"), next());
        else if (a == u"--idle-seconds") values.insert(QStringLiteral("WEB_IDLE_SECONDS"), next());
        else if (a == u"--sockets-per-address") values.insert(QStringLiteral("WEB_SOCKETS_PER_ADDRESS"), next());
        else if (a == u"--conf") next();
        else if (a.startsWith(u"--")) {
            message = QStringLiteral("Неизвестный параметр %1").arg(a);
            return false;
        } else positional << a;
    }
    // The first positional argument is the database and the second the server; any further ones
    // are ignored.
    if (positional.size() > 0) values.insert(QStringLiteral("DATABASE"), positional[0]);
    if (positional.size() > 1) values.insert(QStringLiteral("SERVER"), positional[1]);
    out.database.database = values.value(QStringLiteral("DATABASE"), QStringLiteral("orbis_erp"));
    out.database.server = values.value(QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
    // PORT and --port set the database port; the web port comes from WEB_LISTEN.
    out.database.port = values.value(QStringLiteral("PORT"), QStringLiteral("5432"));
    // pay data crosses the plant's network encrypted; the loopback needs no TLS
    const QHostAddress dbHost(out.database.server);
    // Loopback is recognised by address or by the name localhost.
    const bool loopback = dbHost.isLoopback() || out.database.server == u"localhost";
    // With no SSLMODE the mode is "require" off-loopback and empty on loopback; it is always
    // lower-cased.
    out.database.sslMode = values.value(QStringLiteral("SSLMODE"), loopback ? QString() : QStringLiteral("require")).toLower();
    // Values containing these characters are refused before any connection is attempted.
    for (const QString& v : {out.database.database, out.database.server, out.database.port, out.database.sslMode})
        if (v.contains(u';') || v.contains(u'=') || v.contains(u'\'') || v.contains(u'"')) {
            message = QStringLiteral("Значение «%1» не годится для подключения к базе: в нём есть ; = или кавычки.").arg(v);
            return false;
        }
    const QString listen = values.value(QStringLiteral("WEB_LISTEN"), QStringLiteral("127.0.0.1:8080"));
    // The last colon is used so an IPv6 host keeps its own colons: "[::1]:8443" gives host "[::1]"
    // and port 8443.
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    const uint port = listen.mid(colon + 1).toUInt(&portOk);
    QString host = listen.left(colon);
    // Brackets are stripped so QHostAddress can parse the literal.
    if (host.startsWith(u'[')) host = host.mid(1, host.size() - 2);
    if (colon < 0 || !portOk || port > 65535 || !out.address.setAddress(host.isEmpty() ? QStringLiteral("0.0.0.0") : host)) {
        message = QStringLiteral("WEB_LISTEN должен быть адресом и портом, например 0.0.0.0:8443, а не «%1».").arg(listen);
        return false;
    }
    out.port = quint16(port);
    if (values.contains(QStringLiteral("WEB_THREADS")))
        out.threads = std::clamp(values.value(QStringLiteral("WEB_THREADS")).toInt(), 1, 256);
    if (values.contains(QStringLiteral("WEB_SESSIONS")))
        out.sessions = std::clamp(values.value(QStringLiteral("WEB_SESSIONS")).toInt(), 1, 1000);
    if (values.contains(QStringLiteral("WEB_SOCKETS_PER_ADDRESS")))
        out.socketsPerAddress =
            std::clamp(values.value(QStringLiteral("WEB_SOCKETS_PER_ADDRESS")).toInt(), 1, GuardedServer::kSocketsInAll);
    if (values.contains(QStringLiteral("WEB_IDLE_SECONDS")))
        out.idle = std::chrono::seconds(std::clamp(values.value(QStringLiteral("WEB_IDLE_SECONDS")).toInt(), 1, 3600));
    // the database server's certificate checked against this root, host name included, as the
    // desktop checks it (verify-full)
    out.database.sslRootCert = values.value(QStringLiteral("SSLROOTCERT"));
    out.certificate = values.value(QStringLiteral("WEB_CERTIFICATE"));
    out.key = values.value(QStringLiteral("WEB_KEY"));
    // Exactly one of the two TLS files given is an error; none means plain HTTP.
    if (out.certificate.isEmpty() != out.key.isEmpty()) {
        message = QStringLiteral("Для TLS нужны оба файла: WEB_CERTIFICATE и WEB_KEY.");
        return false;
    }
    return true;
}

} // namespace web
