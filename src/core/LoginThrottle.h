#pragma once
// Failed logins slow down, by the account tried and by the place tried from (a workstation, a
// browser's address), on one schedule for the desktop and the shop floor alike: after the second
// failure in a row the next try of that account, or from that place, waits 1 s, doubling to 30 s.
// A success clears its own account's failures, never the place's (a place that guessed one account
// right goes on waiting for its failures on the others); failures fifteen minutes old are
// forgotten. Tries run one at a time per account and a few at a time per place, so guesses sent in
// parallel wait their turn as guesses one after another do. The server that checks the password
// keeps a delay of its own (auth_delay); this one is what a person at the login sees.
#include <QHash>
#include <QString>
#include <chrono>
#include <mutex>

namespace app {

// The wait after the n-th failure in a row: none after the first two, then 1 s doubling each time,
// 30 s at most.
std::chrono::milliseconds loginWait(int failures);

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kTriesAtOncePerPlace = 4;

    // Begins a try of the account from the place: zero when it may be tried now (and it is then
    // under way until failed() or succeeded()), else how long to wait first.
    std::chrono::milliseconds begin(const QString& account, const QString& place, Clock::time_point now = Clock::now());
    // The try failed: counted against the account and the place; the wait it brings.
    std::chrono::milliseconds failed(const QString& account, const QString& place, Clock::time_point now = Clock::now());
    // The try succeeded: the account's failures are forgotten.
    void succeeded(const QString& account, const QString& place);
    // The try came to nothing either way (the server away): neither counted nor forgotten.
    void ended(const QString& account, const QString& place);

private:
    struct Tally {
        int failures = 0, underWay = 0;
        Clock::time_point notBefore, lastFailure;
    };
    void forgetOld(Tally& t, Clock::time_point now) const;
    std::mutex lock_;
    QHash<QString, Tally> accounts_, places_;
};

} // namespace app
