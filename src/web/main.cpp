// orbis-tabel-web: the shop-floor server. Starts on the plant's database and prints its address.
//   orbis-tabel-web [DATABASE [SERVER]] [--port DBPORT] [--listen ADDRESS:PORT]
//                   [--certificate CERT.pem --key KEY.pem] [--conf FILE]
// Without arguments it reads /etc/orbis-tabel.conf (DATABASE=, SERVER=, WEB_LISTEN=,
// WEB_CERTIFICATE=, WEB_KEY=); it listens on 127.0.0.1:8080 unless told otherwise.
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orbis-tabel-web"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    web::ServerSettings settings;
    QString message;
    if (!web::readSettings(app.arguments(), settings, message)) {
        std::fprintf(stderr, "orbis-tabel-web: %s\n", message.toUtf8().constData());
        return 2;
    }
    web::WebServer server(settings);
    if (!server.start()) {
        std::fprintf(stderr, "orbis-tabel-web: %s\n", server.error().toUtf8().constData());
        return 1;
    }
    std::printf("Табель для цеха: %s (база %s на %s:%s)\n", server.address().toUtf8().constData(),
                settings.database.database.toUtf8().constData(), settings.database.server.toUtf8().constData(),
                settings.database.port.toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
