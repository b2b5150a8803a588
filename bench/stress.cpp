// Eight workstations (threads with connections of their own) saving and deleting records and hourly
// works of the same few workers, days and months at once, with the month rebuilds among them; then
// the timesheet check of those months. Bounded in operations; loopback only.
//   stress "<ODBC-style connection string>" [operations per workstation] [workstations]
// Writes workers, a group and the records of January and February 2014 (past, as a save must be,
// and before any generated plant's months) of its own into the database.
#include "StressRun.h"

#include <QCoreApplication>
#include "platform/db/Connection.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=127.0.0.1;PORT=..;UID=..;PWD=..\" [operations] [workstations]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    stress::Settings s;
    s.connectionString = QString::fromLocal8Bit(argv[1]);
    const QString server = db::ConnectionSettings::fromOdbc(s.connectionString).server.trimmed().toLower();
    if (server != u"127.0.0.1" && server != u"localhost" && server != u"::1") {
        std::fprintf(stderr, "stress: only a server on this machine (SERVER=127.0.0.1 or localhost)\n");
        return 2;
    }
    if (argc > 2) s.operations = std::max(1, std::min(atoi(argv[2]), 5000));
    if (argc > 3) s.workstations = std::max(1, std::min(atoi(argv[3]), 32));
    try {
        const stress::Figures f = stress::run(s);
        std::printf("%s\n", qPrintable(f.text()));
        if (!f.firstFailure.isEmpty()) std::printf("first failure: %s\n", qPrintable(f.firstFailure));
        return f.sound() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stress: %s\n", e.what());
        return 1;
    }
}
