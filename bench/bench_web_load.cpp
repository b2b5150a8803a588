// Fifty tablets saving at once through the shop-floor server, on the loopback: each logs in as a
// foreman of its own and saves 20 records back to back (two tablets share each worker, so their
// saves meet on the same day cells). Timed from the request sent to the answer read, as the tablet
// waits; beside it, in the same run, the same saves through core's save on 50 connections with no
// HTTP between. Then: every save answered "saved", no record lost or doubled, every day cell of
// the month equal to its records. Then the same tablets at a plant's pace: each saves at random
// (Poisson) moments, `rate` saves a second in all, for `seconds`, through the server; the answer
// times' percentiles, and the same checks.
//   bench_web_load "<connection string of a generated plant>" [tablets] [saves] [seconds] [rate]

#include "core/ShiftRecord.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

// One keep-alive HTTP/1.1 connection of a tablet, used from its own thread.
class Tablet {
public:
    bool connect(quint16 port)
    {
        // Always the loopback address: the server is started by this program on this host, and
        // only the port changes from one phase to the next.
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        // Gives the connection five seconds; a tablet that cannot connect sets its ok to false and
        // saves nothing, but still reaches the start barrier.
        return socket_.waitForConnected(5000);
    }
    // The answer's status and body.
    std::pair<int, QByteArray> send(const QByteArray& method, const QByteArray& path, const QByteArray& body = {})
    {
        // The request is written by hand, and a Content-Length is always sent (0 for no body), so
        // the server can find the end of each request on the kept-alive connection.
        QByteArray req = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
        // The cookie is whatever an earlier answer set on this connection, sent back on every
        // later request together with the token taken from the login answer.
        if (!cookie.isEmpty()) req += "Cookie: " + cookie + "\r\n";
        if (!token.isEmpty()) req += "X-Orbis-Token: " + token + "\r\n";
        req += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket_.write(req);
        socket_.waitForBytesWritten(5000);
        QByteArray in;
        qsizetype headEnd = -1, length = -1;
        while (true) {
            // The head is parsed once, on the first pass where the blank line ending it has
            // arrived; later passes only wait for the rest of the body.
            if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = in.left(headEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                // The 15 is the length of "content-length:", searched in the lowercased head so
                // any case matches; an answer without the header is taken to have an empty body.
                length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                const qsizetype c = in.left(headEnd).indexOf("Set-Cookie: ");
                // Searched in the head as received, so the cookie value keeps its case; the 12
                // skips "Set-Cookie: ", and the value runs up to the first ';'.
                if (c >= 0) cookie = in.mid(c + 12, in.indexOf(';', c) - c - 12);
            }
            // Done when the whole body is in: with the blank line at byte 100 and a length of 20,
            // that is 100 + 4 + 20 = 124 bytes read.
            if (headEnd >= 0 && in.size() >= headEnd + 4 + length) break;
            // Thirty seconds without new bytes gives status 0 and an empty body, which the callers
            // count as a refused save.
            if (!socket_.waitForReadyRead(30000)) return {0, {}};
            in += socket_.readAll();
        }
        // In "HTTP/1.1 200 OK" the status code is the three bytes after the nine of "HTTP/1.1 ".
        return {in.mid(9, 3).toInt(), in.mid(headEnd + 4, length)};
    }
    // Logs in; a "wait" answer (logins from one place take turns) is waited out and tried again, as
    // the page's user would. The last answer's status and body.
    std::pair<int, QByteArray> logIn(const QString& login, const QString& password)
    {
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("login"), login}, {QStringLiteral("password"), password}}).toJson();
        std::pair<int, QByteArray> a;
        // Up to 200 tries; only a 429 is tried again, and any other answer, success or failure,
        // ends the loop.
        for (int i = 0; i < 200; ++i) {
            a = send("POST", "/api/login", body);
            if (a.first != 429) break;
            // Waits 50 to 249 ms, a different amount in each thread, so tablets turned away
            // together do not all come back at the same moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + int(QRandomGenerator::global()->bounded(200))));
        }
        // An answer with no "token" field leaves the token empty, and the caller then treats the
        // login as failed even when the status is 200.
        token = QJsonDocument::fromJson(a.second).object().value(QStringLiteral("token")).toString().toLatin1();
        return a;
    }
    QByteArray cookie, token;

private:
    QTcpSocket socket_;
};

// Takes the values by copy, so the sort does not reorder the caller's vector.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Picks the nearest rank: with 1000 values, p = 0.5 gives index 0.5 * 999 + 0.5 = 500 after
    // truncation; p = 1.0 gives the last value, and min keeps the index inside the vector.
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [tablets] [saves]\n", argv[0]);
        return 2;
    }
    const QString odbc = QString::fromLocal8Bit(argv[1]);
    // Counts are read with atoi and not checked, so a word that is not a number reads as 0.
    const int tablets = argc > 2 ? std::atoi(argv[2]) : 50, saves = argc > 3 ? std::atoi(argv[3]) : 20;
    const int pacedSeconds = argc > 4 ? std::atoi(argv[4]) : 60;
    const double rate = argc > 5 ? std::atof(argv[5]) : 25;
    // The administrator's connection does the setup, the clearing and all the checks; the saves
    // themselves always go through the tablets' own logins.
    db::Connection admin;
    admin.setConnectionString(odbc);
    admin.open();

    // A month far from the plant's records, emptied of what an earlier run left; shift 2.
    const QDate first(2014, 3, 1);
    // The back-to-back phases write shift 2 and the paced phase writes shift 3, so each check
    // counts only its own phase's records.
    const int shift = 2;
    // Removes every shift of the month from both the records and the monthly rows, so each phase
    // starts from an empty month.
    auto clearMonth = [&] {
        admin.execute(QStringLiteral("delete from accounts_dep.smena where data >= $1 and data < $2"), {first, first.addMonths(1)});
        admin.execute(QStringLiteral("delete from accounts_dep.h_tabel where year = $1 and month = $2"), {first.year(), first.month()});
    };
    clearMonth();
    // Two tablets share each worker: 50 tablets need 25 workers, and 51 need 26, the last tablet
    // keeping a worker to itself.
    const db::Result w = admin.exec(QStringLiteral("select id from accounts_dep.person order by id limit $1"), {(tablets + 1) / 2});
    // Twice `saves` operations that have a norm: one half for the even tablets of a pair and the
    // other half for the odd ones.
    const db::Result o = admin.exec(
        QStringLiteral("select o.id, o.i_id from accounts_dep.oper o where exists (select 1 from accounts_dep.norm n where n.o_id = o.id)"
                       " and o.id not in (7777, 7778) order by o.id limit $1"),
        {2 * saves});
    // Fewer rows than that would make workerOf or opOf read past the end of the results.
    if (w.rows() < (tablets + 1) / 2 || o.rows() < 2 * saves) {
        std::fprintf(stderr, "the plant has too few workers or operations\n");
        return 2;
    }
    // tablet t, save j: the worker t/2, the operation of its half, the j-th day: never a duplicate
    auto workerOf = [&](int t) { return w.integer(t / 2, 0); };
    // Tablets 6 and 7 share worker 3 and the same days, but with saves = 20, save 3 uses operation
    // 3 for tablet 6 and operation 23 for tablet 7, so the pair never writes the same record key.
    auto opOf = [&](int t, int j) { return (t % 2) * saves + j; };
    // Wraps at the month's end, so saves beyond the month's day count reuse days, but always with
    // a different operation.
    auto dayOf = [&](int j) { return first.addDays(j % first.daysInMonth()); };

    // The accounts: a foreman each, with a password of this run.
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    QStringList logins;
    for (int t = 0; t < tablets; ++t) {
        logins << QStringLiteral("bench_tablet_%1").arg(t);
        // Creates the role only when it is missing, so accounts left by an earlier run are reused
        // rather than failing.
        admin.execute(
            QStringLiteral(
                "do $$ begin if not exists (select 1 from pg_roles where rolname = '%1') then create role %1 login in role orbis_foreman; end if; end $$")
                .arg(logins.last()));
        // Sets the password on each run, so reused accounts take this run's password.
        admin.execute(QStringLiteral("alter role %1 password '%2'").arg(logins.last(), password));
        // the database lets in only the plant's own logins
        admin.execute(
            QStringLiteral("grant connect on database %1 to %2").arg(db::ConnectionSettings::fromOdbc(odbc).database, logins.last()));
    }

    // The server, as a tablet reaches it.
    const db::ConnectionSettings cs = db::ConnectionSettings::fromOdbc(odbc);
    // (started anew for each phase: a phase's sessions, each on a database connection of its own,
    // end with it, so the next phase's connections find room)
    QProcess server;
    // The server's error output goes straight to ours; its standard output is kept and read by
    // startServer to find the port.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free port, which the server then reports on its output; the
    // empty configuration keeps settings found on this host out of the run.
    QStringList serverArgs{cs.database, cs.server, QStringLiteral("--port"), cs.port, QStringLiteral("--listen"),
                           QStringLiteral("127.0.0.1:0"), QStringLiteral("--conf"), QStringLiteral("/dev/null"),
                           // every tablet comes from the loopback here, as through one proxy
                           QStringLiteral("--sockets-per-address"), QStringLiteral("200")};
    // The server's thread count is passed on only when WEB_THREADS is set in the environment.
    if (qEnvironmentVariableIsSet("WEB_THREADS")) serverArgs << QStringLiteral("--threads") << qEnvironmentVariable("WEB_THREADS");
    // Reads the server's output until it contains "http", waiting up to ten seconds for each
    // piece, and returns 0 when no port is found.
    auto startServer = [&]() -> quint16 {
        server.start(QStringLiteral(ORBIS_WEB_PROGRAM), serverArgs);
        QString line;
        while (!line.contains(QStringLiteral("http")) && server.waitForReadyRead(10000)) line += QString::fromUtf8(server.readAll());
        const quint16 port = quint16(QUrl(line.mid(line.indexOf(QStringLiteral("http"))).section(u' ', 0, 0)).port(0));
        if (port == 0) std::fprintf(stderr, "the server did not start: %s\n", line.toUtf8().constData());
        return port;
    };
    quint16 port = startServer();
    if (port == 0) return 1;

    // Through the server: log in, wait for all, then save back to back.
    std::vector<std::vector<double>> times{size_t(tablets)};
    // Every thread adds to these counters, so they are atomic.
    std::atomic<int> saved{0}, refused{0};
    // Every thread reaches this barrier, even after a failed connection or login, because a thread
    // that skipped it would leave the rest waiting forever.
    std::barrier start(tablets);
    // Taken before any thread starts, so the span used for saves a second also includes connecting
    // and logging in.
    const auto webStart = Clock::now();
    std::atomic<long long> webEndNs{0};
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < tablets; ++t)
            threads.emplace_back([&, t] {
                Tablet tab;
                bool ok = tab.connect(port);
                if (ok) {
                    const auto [status, body] = tab.logIn(logins[t], password);
                    ok = status == 200 && !tab.token.isEmpty();
                    if (!ok) std::fprintf(stderr, "tablet %d: login %d %s\n", t, status, body.constData());
                }
                // All tablets start saving only after every login has finished, so the saves press
                // on the server together.
                start.arrive_and_wait();
                for (int j = 0; ok && j < saves; ++j) {
                    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("worker"), workerOf(t)},
                                                                      {QStringLiteral("operation"), o.integer(opOf(t, j), 0)},
                                                                      {QStringLiteral("quantity"), QString::number(10 + j)},
                                                                      {QStringLiteral("rejects"), QStringLiteral("0")},
                                                                      {QStringLiteral("hours"), QStringLiteral("1")},
                                                                      {QStringLiteral("colour"), QStringLiteral("1")},
                                                                      {QStringLiteral("date"), dayOf(j).toString(Qt::ISODate)},
                                                                      {QStringLiteral("shift"), shift}})
                                                .toJson(QJsonDocument::Compact);
                    const auto t0 = Clock::now();
                    const auto [status, answer] = tab.send("POST", "/api/records", body);
                    // Each thread writes only to its own inner vector, and the outer vector is
                    // never resized, so no lock is needed.
                    times[size_t(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    // A save counts as saved only on a 200 whose body holds "saved":true; anything
                    // else is counted and printed as refused.
                    if (status == 200 && answer.contains("\"saved\":true")) ++saved;
                    else {
                        ++refused;
                        std::fprintf(stderr, "tablet %d save %d: %d %s\n", t, j, status, answer.constData());
                    }
                }
                const long long end = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - webStart).count();
                // Keeps the latest end time across threads: a failed exchange reloads `seen`, and
                // the loop stops once the stored time is not earlier than this thread's end.
                for (long long seen = webEndNs; seen < end && !webEndNs.compare_exchange_weak(seen, end);) {}
            });
        for (auto& th : threads) th.join();
    }
    // Ending the server also ends its sessions and their database connections, so later phases
    // find room for connections of their own.
    server.terminate();
    server.waitForFinished(5000);

    // What the database holds: each save once, every day cell equal to its records.
    auto check = [&](const char* what, int expected) {
        // Four counts for the shift: its records; record keys stored more than once; worker-days
        // whose day column ("d" plus the day) in the monthly row differs from the summed hours, a
        // missing monthly row counting as off because null is distinct from a sum; and workers
        // with more than one monthly row.
        const db::Result r = admin.exec(
            QStringLiteral(
                "select (select count(*) from accounts_dep.smena where data >= $1 and data < $2 and smena = $3),\n"
                "       (select count(*) from (select 1 from accounts_dep.smena where data >= $1 and data < $2 and smena = $3\n"
                "                              group by w_id, o_id, i_id, data, color having count(*) > 1) d),\n"
                "       (select count(*) from (select s.w_id, s.data, sum(s.time) as hours from accounts_dep.smena s\n"
                "                              where s.data >= $1 and s.data < $2 and s.smena = $3 group by s.w_id, s.data) r\n"
                "         left join accounts_dep.h_tabel h on h.w_id = r.w_id and h.smena = $3 and h.year = $4 and h.month = $5\n"
                "        where (to_jsonb(h) ->> ('d' || extract(day from r.data)))::bigint is distinct from r.hours),\n"
                "       (select count(*) from (select 1 from accounts_dep.h_tabel where smena = $3 and year = $4 and month = $5\n"
                "                              group by w_id having count(*) > 1) x)"),
            {first, first.addMonths(1), shift, first.year(), first.month()});
        std::printf("%s: %lld records of %d expected, %lld doubled, %lld day cells off, %lld monthly rows doubled\n", what, r.integer(0, 0),
                    expected, r.integer(0, 1), r.integer(0, 2), r.integer(0, 3));
        // Sound only when every expected record is there once and no day cell or monthly row is
        // off.
        return r.integer(0, 0) == expected && r.integer(0, 1) == 0 && r.integer(0, 2) == 0 && r.integer(0, 3) == 0;
    };
    std::vector<double> all;
    for (const auto& v : times) all.insert(all.end(), v.begin(), v.end());
    // The span runs to the last tablet's end, since webEndNs holds the latest end time.
    const double webSeconds = double(webEndNs) / 1e9;
    const bool webSound = check("through the server", tablets * saves);

    // The same saves through core's save alone, 50 connections at once, as the reference.
    clearMonth();
    std::vector<std::vector<double>> coreTimes{size_t(tablets)};
    std::barrier coreStart(tablets);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < tablets; ++t)
            threads.emplace_back([&, t] {
                // the tablet's own foreman, on a connection of its own
                db::Connection c;
                // Uses the tablet's own login, so these saves run with the same database rights as
                // the saves through the server.
                db::ConnectionSettings own = cs;
                own.user = logins[t];
                own.password = password;
                c.open(own);
                coreStart.arrive_and_wait();
                for (int j = 0; j < saves; ++j) {
                    const auto t0 = Clock::now();
                    app::ShiftRecordEntry e;
                    e.worker = workerOf(t);
                    e.operation = o.integer(opOf(t, j), 0);
                    e.date = dayOf(j);
                    e.shift = shift;
                    e.quantity = 10 + j;
                    e.hours = 1;
                    e.colour = 1;
                    // The save's own outcome is not looked at; whether the saves went right is
                    // judged only by the check that follows.
                    app::saveShiftRecord(c, e);
                    coreTimes[size_t(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
            });
        for (auto& th : threads) th.join();
    }
    std::vector<double> coreAll;
    for (const auto& v : coreTimes) coreAll.insert(coreAll.end(), v.begin(), v.end());
    const bool coreSound = check("through core alone", tablets * saves);
    clearMonth();

    // At a plant's pace: shift 3 of the same month, each tablet's saves at exponentially spread
    // moments, `rate` a second in all.
    port = startServer();
    if (port == 0) return 1;
    const int pacedShift = 3;
    std::vector<std::vector<double>> pacedTimes{size_t(tablets)};
    std::atomic<int> pacedSaved{0}, pacedRefused{0};
    {
        std::barrier pacedStart(tablets);
        std::vector<std::thread> threads;
        for (int t = 0; t < tablets; ++t)
            threads.emplace_back([&, t] {
                Tablet tab;
                bool ok = tab.connect(port);
                if (ok) {
                    const auto [status, body] = tab.logIn(logins[t], password);
                    ok = status == 200 && !tab.token.isEmpty();
                }
                // A fixed seed per tablet, so the same tablets save at the same moments on every
                // run.
                std::mt19937_64 rnd(1000 + unsigned(t));
                // Each tablet saves at `rate / tablets` a second; with 25 a second across 50
                // tablets, that is one save per 2 s on average, and together they make the 25.
                std::exponential_distribution<double> gap(rate / tablets);
                pacedStart.arrive_and_wait();
                const auto begin = Clock::now();
                // The first save comes one random gap after the start, not at the start itself.
                auto next = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(gap(rnd)));
                // Keeps saving until the next planned moment falls past `pacedSeconds`, so the
                // number of saves per tablet varies from run to run.
                for (int j = 0; ok && next - begin < std::chrono::seconds(pacedSeconds); ++j) {
                    // A moment already past, after a slow answer, returns at once, so the tablet
                    // catches up on its schedule instead of falling behind it.
                    std::this_thread::sleep_until(next);
                    // Walks the days first and then moves on one operation: in a 31-day month,
                    // save 40 uses day 9 and the second operation of the tablet's half.
                    const int day = j % first.daysInMonth(), opIndex = (t % 2) * saves + (j / first.daysInMonth()) % saves;
                    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("worker"), workerOf(t)},
                                                                      {QStringLiteral("operation"), o.integer(opIndex, 0)},
                                                                      {QStringLiteral("quantity"), QString::number(10 + j)},
                                                                      {QStringLiteral("rejects"), QStringLiteral("0")},
                                                                      {QStringLiteral("hours"), QStringLiteral("1")},
                                                                      {QStringLiteral("colour"), QStringLiteral("1")},
                                                                      {QStringLiteral("date"), first.addDays(day).toString(Qt::ISODate)},
                                                                      {QStringLiteral("shift"), pacedShift}})
                                                .toJson(QJsonDocument::Compact);
                    const auto t0 = Clock::now();
                    const auto [status, answer] = tab.send("POST", "/api/records", body);
                    pacedTimes[size_t(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    if (status == 200 && answer.contains("\"saved\":true")) ++pacedSaved;
                    else {
                        ++pacedRefused;
                        std::fprintf(stderr, "paced tablet %d save %d: %d %s\n", t, j, status, answer.constData());
                    }
                    // The next moment is counted from the planned one, not from when the answer
                    // came, so slow answers do not lower the rate offered.
                    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(gap(rnd)));
                }
            });
        for (auto& th : threads) th.join();
    }
    server.terminate();
    server.waitForFinished(5000);
    std::vector<double> pacedAll;
    for (const auto& v : pacedTimes) pacedAll.insert(pacedAll.end(), v.begin(), v.end());
    // Only the record count and the day cells are checked here, since the number of records
    // depends on how many saves were answered.
    const db::Result pacedCheck = admin.exec(
        QStringLiteral("select (select count(*) from accounts_dep.smena where data >= $1 and data < $2 and smena = $3),\n"
                       "       (select count(*) from (select s.w_id, s.data, sum(s.time) as hours from accounts_dep.smena s\n"
                       "                              where s.data >= $1 and s.data < $2 and s.smena = $3 group by s.w_id, s.data) r\n"
                       "         left join accounts_dep.h_tabel h on h.w_id = r.w_id and h.smena = $3 and h.year = $4 and h.month = $5\n"
                       "        where (to_jsonb(h) ->> ('d' || extract(day from r.data)))::bigint is distinct from r.hours)"),
        {first, first.addMonths(1), pacedShift, first.year(), first.month()});
    // Sound when nothing was refused, the database holds exactly as many records as the answers
    // said were saved, and no day cell is off.
    const bool pacedSound = pacedRefused == 0 && pacedCheck.integer(0, 0) == pacedSaved && pacedCheck.integer(0, 1) == 0;
    clearMonth();

    // Saves a second divides every timed save, refused ones included, by the phase's span, logins
    // included.
    std::printf("%d tablets x %d saves through the server: p50 %.1f ms, p95 %.1f ms, max %.1f ms; %d saved, %d refused; %.0f saves/s\n",
                tablets, saves, percentile(all, 0.5), percentile(all, 0.95), percentile(all, 1.0), saved.load(), refused.load(),
                double(all.size()) / webSeconds);
    std::printf("the same saves through core alone: p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", percentile(coreAll, 0.5),
                percentile(coreAll, 0.95), percentile(coreAll, 1.0));
    std::printf("web load p95 %.1f ms against %.1f ms; sound: %s\n", percentile(all, 0.95), percentile(coreAll, 0.95),
                webSound && coreSound && saved == tablets * saves ? "yes" : "NO");
    std::printf("web capacity %.0f saves/s back to back\n", double(all.size()) / webSeconds);
    std::printf(
        "at a plant's pace: %d tablets, %.0f saves/s in all for %d s: %zu saves, p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, max %.1f ms;"
        " %d refused; sound: %s\n",
        tablets, rate, pacedSeconds, pacedAll.size(), percentile(pacedAll, 0.5), percentile(pacedAll, 0.95), percentile(pacedAll, 0.99),
        percentile(pacedAll, 1.0), pacedRefused.load(), pacedSound ? "yes" : "NO");
    // Exits with 1 when any phase's check fails or any back-to-back save was not answered saved.
    return webSound && coreSound && pacedSound && saved == tablets * saves ? 0 : 1;
}
