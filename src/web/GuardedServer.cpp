/*
 * Accepts each connection, wrapping it in TLS when configured, and counts it against the
 * per-address and global socket limits. It then arms an idle timer and a reader that frames each
 * request from peeked bytes. Plain sockets go to Qt's HTTP server straight away, while TLS sockets
 * go only once the handshake succeeds. The guard answers over-long heads, over-long bodies and
 * chunked bodies itself, then closes the socket.
 */
#include "web/GuardedServer.h"

#include <QSslCipher>
#include <QSslSocket>
#include <QTimer>

namespace web {

QByteArray GuardedServer::commonHeaders(bool tls)
{
    QByteArray h = "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\nReferrer-Policy: no-referrer\r\n"
                   "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'; form-action 'self'; base-uri 'none'\r\n";
    // 31536000 seconds is 365 days.
    if (tls) h += "Strict-Transport-Security: max-age=31536000\r\n";
    return h;
}

QSslConfiguration GuardedServer::strictTls(QSslConfiguration base)
{
    base.setProtocol(QSsl::TlsV1_2OrLater);
    QList<QSslCipher> kept;
    for (const QSslCipher& c : QSslConfiguration::supportedCiphers())
        if (c.protocol() == QSsl::TlsV1_3 || c.keyExchangeMethod() == u"ECDH" || c.keyExchangeMethod() == u"DH") kept << c;
    base.setCiphers(kept);
    return base;
}

void GuardedServer::useTls(QSslConfiguration config) { tls_ = strictTls(std::move(config)); }

void GuardedServer::incomingConnection(qintptr socketDescriptor)
{
    if (tls_) {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
        // On refusal admit has already aborted and scheduled deletion of the socket, so only the
        // return is left to do here.
        if (!admit(socket)) return;
        socket->setSslConfiguration(*tls_);
        // The guard is installed before the handshake starts, so the idle timer also ends a
        // handshake that stalls.
        guard(socket);
        // handed to the HTTP server once the handshake is done; a failed one closes the socket
        connect(socket, &QSslSocket::encrypted, this, [this, socket] { addPendingConnection(socket); });
        connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError>&) { socket->abort(); });
        // Deleting the socket fires destroyed, which gives its slot back in admit's counters.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    if (!admit(socket)) return;
    guard(socket);
    addPendingConnection(socket);
}

bool GuardedServer::admit(QTcpSocket* socket)
{
    const QString address = socket->peerAddress().toString();
    // operator[] creates a zero entry for a new address, and a refusal at zero removes it again,
    // so the map never keeps addresses that hold no sockets.
    int& here = openPerAddress_[address];
    if (here >= perAddress_ || open_ >= kSocketsInAll) {
        if (here == 0) openPerAddress_.remove(address);
        socket->abort();
        socket->deleteLater();
        return false;
    }
    ++here;
    ++open_;
    // Decrements when the socket is destroyed by any route, and drops the address once its count
    // reaches zero.
    connect(socket, &QObject::destroyed, this, [this, address] {
        --open_;
        auto it = openPerAddress_.find(address);
        if (it != openPerAddress_.end() && --*it <= 0) openPerAddress_.erase(it);
    });
    return true;
}

namespace {

// Where a connection stands in its stream of requests, read from what arrives before Qt reads it.
struct Framing {
    QByteArray head; // the head of the request under way, as far as it has come
    qint64 bodyLeft = 0; // bytes of its body still to come
};

// The body's length the head names; -1 for a chunked body; 0 for none.
qint64 bodyLength(const QByteArray& head)
{
    // If several content-length lines appear, the last one wins. A value that does not parse
    // becomes 0, and a chunked transfer-encoding returns -1 at once.
    qint64 length = 0;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.trimmed().toLower();
        // mid(15) skips the 15 characters of "content-length:".
        if (l.startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
        if (l.startsWith("transfer-encoding:") && l.contains("chunked")) return -1;
    }
    return length;
}

void refuse(QTcpSocket* socket, int status, const char* reason, const QString& text, bool tls)
{
    const QByteArray body = "{\"error\":\"" + text.toUtf8() + "\"}";
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: application/json; charset=utf-8\r\n"
                  + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + GuardedServer::commonHeaders(tls)
                  + "\r\n" + body);
    socket->flush();
    socket->disconnectFromHost();
    // nothing more is read from it: the rest of the body is never taken in
    socket->setReadBufferSize(1);
}

} // namespace

void GuardedServer::guard(QTcpSocket* socket)
{
    const bool tls = tls_.has_value();
    // Framing is shared with the lambda and so outlives each call, keeping a head that arrives in
    // pieces. The timer is a child of the socket and dies with it.
    auto framing = std::make_shared<Framing>();
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(idle_);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    // Both writes and reads restart the timer, so only a connection silent in both directions is
    // aborted.
    connect(socket, &QAbstractSocket::bytesWritten, idle, qOverload<>(&QTimer::start));
    idle->start();
    // Connected before Qt's HTTP server connects its own: what arrives is seen here first.
    connect(socket, &QIODevice::readyRead, socket, [socket, idle, framing, tls] {
        idle->start();
        if (socket->state() != QAbstractSocket::ConnectedState) return;
        // peek leaves the bytes in the socket, so Qt's server still reads the same request
        // afterwards.
        QByteArray in = socket->peek(socket->bytesAvailable());
        while (!in.isEmpty()) {
            if (framing->bodyLeft > 0) {
                const qint64 taken = std::min<qint64>(framing->bodyLeft, in.size());
                framing->bodyLeft -= taken;
                in.remove(0, taken);
                continue;
            }
            framing->head += in;
            in.clear();
            const qsizetype end = framing->head.indexOf("\r\n\r\n");
            if (end < 0) {
                // Without a complete head, only its size is checked. The reader then waits for
                // more bytes.
                if (framing->head.size() > kMaxHead)
                    refuse(socket, 431, "Request Header Fields Too Large", QStringLiteral("Запрос слишком велик."), tls);
                return;
            }
            const qint64 length = bodyLength(framing->head.left(end));
            if (length < 0) {
                refuse(socket, 411, "Length Required", QStringLiteral("Запрос без длины не принимается."), tls);
                return;
            }
            if (length > kMaxBody) {
                refuse(socket, 413, "Payload Too Large", QStringLiteral("Запрос слишком велик."), tls);
                return;
            }
            in = framing->head.mid(end + 4);
            framing->head.clear();
            framing->bodyLeft = length;
        }
    });
}

} // namespace web
