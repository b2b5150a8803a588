#include "core/ConnectionString.h"

#include <utility>

namespace app {

namespace {

// A server as the command line or REPORTSERVER= names it: "host", "host:port", "[IPv6]" or
// "[IPv6]:port"; a bare IPv6 address (more than one colon) is all host.
std::pair<QString, QString> hostAndPort(const QString& server, const QString& port)
{
    if (server.startsWith(u'[')) {
        const qsizetype close = server.indexOf(u']');
        const QString host = server.mid(1, close - 1);
        return {host, close > 0 && server.mid(close + 1).startsWith(u':') ? server.mid(close + 2) : port};
    }
    if (server.count(u':') == 1) return {server.section(u':', 0, 0), server.section(u':', 1)};
    return {server, port};
}

QString assemble(const QString& database, const QString& server)
{
    const auto [host, port] = hostAndPort(server, QStringLiteral("5432"));
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + database + QStringLiteral(";SERVER=")
           + host
           // the login of the first releases, without their password: the program comes in through
           // the gate, and only a database not yet upgraded is reached as sys, with the password the
           // workstation's ~/.pgpass or PGPASSWORD gives, never one of the program's
           + QStringLiteral(";PORT=") + port + QStringLiteral(";UID=sys;SSLmode=allow;")
           + QStringLiteral("ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
                            "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;")
           + QStringLiteral("Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;"
                            "BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;")
           + QStringLiteral("TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;"
                            "D6=-101;OptionalErrors=0;XaOpt=1");
}

} // namespace

QString connectionStringFromArgs(const QStringList& args)
{
    const QString database = args.value(0);
    const QString server = args.value(1);
    const QString out =
        server.isEmpty() ? assemble(QStringLiteral("orbis_erp"), QString::fromLatin1(kDefaultServer)) : assemble(database, server);
    const QString standby = args.value(2).trimmed();
    return standby.isEmpty() ? out : out + QStringLiteral(";REPORTSERVER=") + standby;
}

std::optional<QString> refusedConnectionValue(const QStringList& args)
{
    static const char* const what[] = {"имя базы данных", "адрес сервера", "адрес резервного сервера"};
    for (qsizetype i = 0; i < args.size() && i < 3; ++i)
        for (const QChar ch : args[i])
            if (ch == u';' || ch == u'=' || ch == u'"' || ch == u'\'' || ch == u'{' || ch == u'}' || ch.category() == QChar::Other_Control)
                return QStringLiteral("Недопустимый знак «%1» в параметре подключения (%2): «%3». Имя базы и адреса серверов не могут "
                                      "содержать «;», «=», кавычки и фигурные скобки.")
                    .arg(ch.category() == QChar::Other_Control ? QStringLiteral("управляющий") : QString(ch), QString::fromUtf8(what[i]),
                         args[i]);
    return std::nullopt;
}

QString standbyConnectionString(const QString& primary)
{
    QStringList kept;
    QString standby, port = QStringLiteral("5432");
    for (const QString& piece : primary.split(u';', Qt::SkipEmptyParts)) {
        const QString key = piece.section(u'=', 0, 0).trimmed().toUpper();
        const QString value = piece.section(u'=', 1).trimmed();
        if (key == u"REPORTSERVER") standby = value;
        else if (key == u"PORT") port = value;
        else if (key != u"SERVER") kept << piece;
    }
    if (standby.isEmpty()) return QString();
    const auto [host, standbyPort] = hostAndPort(standby, port);
    return kept.join(u';') + QStringLiteral(";SERVER=") + host + QStringLiteral(";PORT=") + standbyPort;
}

} // namespace app
