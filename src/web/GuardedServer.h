#pragma once
// The shop-floor server's listening socket, which keeps any one client from stopping it: a request
// whose body is longer than kMaxBody is answered 413 before a byte of it is read, a request whose
// head is longer than kMaxHead 431, a chunked body 411; a socket idle for kIdle is closed (a client
// that opens connections and sends nothing holds none of the server's files); under TLS, TLS 1.2 or
// later with forward-secret ciphers only. Qt's HTTP server reads and parses what is let through.
#include <QByteArray>
#include <QSslConfiguration>
#include <QHash>
#include <QTcpServer>
#include <chrono>
#include <optional>

namespace web {

class GuardedServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBody = 64 * 1024;
    static constexpr qint64 kMaxHead = 16 * 1024;
    static constexpr std::chrono::seconds kIdle{30};
    // Sockets open at once, from one address and in all: a browser opens six at most; beyond these
    // a new one is closed at once, so nobody holding sockets open runs the server out of files
    // (the service allows it 4096).
    static constexpr int kSocketsPerAddress = 32;
    static constexpr int kSocketsInAll = 2000;

    explicit GuardedServer(QObject* parent = nullptr) : QTcpServer(parent) {}

    // TLS for every connection from now on (the certificate and key set in it).
    void useTls(QSslConfiguration config);
    // The idle time after which a connection closes (the tests shorten it).
    void setIdle(std::chrono::milliseconds idle) { idle_ = idle; }
    // The sockets one address may hold (more where the tablets come through one proxy).
    void setSocketsPerAddress(int n) { perAddress_ = n; }

    // The headers every answer carries, the guard's own refusals too (written before Qt's server
    // sees the request): nothing kept by caches, nothing framed or sniffed, scripts and styles
    // from this server alone.
    static QByteArray commonHeaders(bool tls);

    // TLS 1.2 or later, forward-secret ciphers only (ECDHE or DHE key exchange; TLS 1.3's are).
    static QSslConfiguration strictTls(QSslConfiguration base);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void guard(QTcpSocket* socket);
    // Counts the socket against its address; false (and nothing counted) when over the limits.
    bool admit(QTcpSocket* socket);
    std::optional<QSslConfiguration> tls_;
    QHash<QString, int> openPerAddress_;
    int open_ = 0;
    std::chrono::milliseconds idle_ = kIdle;
    int perAddress_ = kSocketsPerAddress;
};

} // namespace web
