#pragma once
// Failed logins slow down: after each failure from one place (a workstation, a browser's address)
// the next try waits longer, a few seconds after the fifth. The server that checks the password
// keeps a delay of its own; this one is what a person at the login sees.
#include <QHash>
#include <QString>
#include <chrono>
#include <mutex>

namespace app {

// The wait after the n-th failure in a row: none after the first, then 0.5 s doubling each time
// (4 s after the fifth), 30 s at most.
std::chrono::milliseconds loginWait(int failures);

// The failures of each place and the moment it may try again; safe to use from several threads.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // How long the place must still wait before a try is taken; zero when it may try now.
    std::chrono::milliseconds waitBeforeTry(const QString& place, Clock::time_point now = Clock::now());
    // A failed try: counted, and the wait it brings.
    std::chrono::milliseconds failed(const QString& place, Clock::time_point now = Clock::now());
    // A successful login forgets the place's failures.
    void succeeded(const QString& place);

private:
    struct Place {
        int failures = 0;
        Clock::time_point notBefore;
    };
    std::mutex lock_;
    QHash<QString, Place> places_;
};

} // namespace app
