#pragma once
// The people logged in to the shop-floor server. Each session holds the database connection opened
// as its person (so the server's roles decide every request), a token that every write must carry,
// and the time it was last used: after 30 minutes idle it ends. A person has a few sessions at most,
// and the server a fixed number in all, so no account can take the database's connections.
#include "web/ShopFloor.h"

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QHash>
#include <chrono>
#include <memory>
#include <mutex>

namespace web {

struct Session {
    QByteArray id; // the cookie's value
    QByteArray token; // the token against cross-site requests, sent back with every write
    Person person;
    db::Connection connection;
    std::mutex busy; // one request at a time on the connection
    std::chrono::steady_clock::time_point lastUsed;
};

class Sessions {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes kIdle{30};

    // A person keeps at most kPerAccount sessions (a new one ends his oldest), and the server at
    // most `total`: each holds a database connection of its own, and the database's connections are
    // shared with every workstation and the version gate.
    static constexpr int kPerAccount = 3;
    static constexpr int kTotal = 60;

    explicit Sessions(std::chrono::milliseconds idle = kIdle, int total = kTotal) : idle_(idle), total_(total) {}

    // Whether one more session may be opened (the login is not tried otherwise): the sessions idle
    // too long are ended first.
    bool roomForOneMore(Clock::time_point now = Clock::now());
    // Keeps a session whose connection is open and whose person is known; gives it its id and token.
    // The person's oldest session ends when he already has kPerAccount.
    std::shared_ptr<Session> add(std::unique_ptr<Session> s);
    // The session of the cookie, marked used; none when unknown or idle too long (it then ends).
    std::shared_ptr<Session> find(const QByteArray& id, Clock::time_point now = Clock::now());
    void remove(const QByteArray& id);
    // Ends the sessions idle too long; their connections close once no request uses them.
    void endIdle(Clock::time_point now = Clock::now());
    int count();

private:
    std::chrono::milliseconds idle_;
    int total_;
    std::mutex lock_;
    QHash<QByteArray, std::shared_ptr<Session>> sessions_;
};

// 32 random bytes from the system's source, as hex.
QByteArray randomToken();

} // namespace web
