#pragma once
// The shop-floor server: the pages (log in, the shift's records, a worker's month) and the JSON
// API under /api/ they and the tests use. Qt's own HTTP server answers on its thread; every request
// that reaches the database runs on a pool of threads, on the connection of the person asking, so
// fifty tablets saving at once do not queue behind one another.
#include "web/Sessions.h"

#include "core/LoginThrottle.h"
#include "platform/db/Connection.h"

#include <QHostAddress>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>

class QHttpServer;
class QHttpServerResponder;

namespace web {

class GuardedServer;
struct Answer;

struct ServerSettings {
    db::ConnectionSettings database; // server, port, database name; each person gives name and password
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080; // 0: any free port
    QString certificate, key; // PEM files: TLS when both are given
    int threads = 16; // requests served at once (each on its own person's connection)
    int sessions = Sessions::kTotal; // sessions at once, each a database connection (WEB_SESSIONS=)
    std::chrono::milliseconds idle{0}; // a socket idle this long closes (0: GuardedServer's 30 s)
    int socketsPerAddress = 0; // sockets one address may hold (0: GuardedServer's 32)
};

class WebServer : public QObject {
    Q_OBJECT
public:
    explicit WebServer(ServerSettings settings, QObject* parent = nullptr);
    ~WebServer() override;

    // Listens; false with the reason in error() when it cannot (the port taken, no certificate).
    bool start();
    QString error() const { return error_; }
    quint16 port() const { return port_; }
    bool tls() const { return tls_; }
    // http://127.0.0.1:8080/
    QString address() const;

    Sessions& sessions() { return sessions_; }

private:
    void addRoutes();
    // Answers the request: `work` at once on the server's thread, or on the pool; the answer is
    // written only while the client is still connected.
    void answer(QHttpServerResponder& responder, std::function<Answer()> work, bool now);
    ServerSettings settings_;
    std::unique_ptr<QHttpServer> http_;
    Sessions sessions_{Sessions::kIdle, settings_.sessions};
    app::LoginThrottle throttle_;
    QThreadPool pool_;
    QTimer idleCheck_;
    QString error_;
    quint16 port_ = 0;
    bool tls_ = false;
    GuardedServer* guarded_ = nullptr; // the listening socket, the HTTP server's once bound
};

// The settings from the command line and /etc/orbis-tabel.conf (DATABASE=, SERVER=, WEB_LISTEN=,
// WEB_CERTIFICATE=, WEB_KEY=); false with a message when they do not make sense.
bool readSettings(const QStringList& arguments, ServerSettings& out, QString& message);

} // namespace web
