/*
 * Throttles login tries per account and per place, with one mutex over two tables of tallies.
 * begin checks both waits and the tries under way, then marks the try under way; failed, succeeded
 * or ended releases it, and failed also counts the failure and sets the next wait from loginWait.
 */
#include "core/LoginThrottle.h"

#include <algorithm>

namespace app {

namespace {
constexpr auto kForgetAfter = std::chrono::minutes(15);
constexpr auto kTurn = std::chrono::milliseconds(1000); // the wait of a try while another is under way

std::chrono::milliseconds left(LoginThrottle::Clock::time_point until, LoginThrottle::Clock::time_point now)
{
    // Rounded up to whole milliseconds, so a wait never shows 0 while time remains.
    return until <= now ? std::chrono::milliseconds(0) : std::chrono::ceil<std::chrono::milliseconds>(until - now);
}
} // namespace

std::chrono::milliseconds loginWait(int failures)
{
    if (failures <= 2) return std::chrono::milliseconds(0);
    // 3 failures wait 1 s, 4 wait 2 s, 7 wait 16 s, and from 8 on the 30 s cap holds; doublings
    // stop at 10, keeping the shift in range.
    const int doublings = std::min(failures - 3, 10);
    return std::chrono::milliseconds(std::min(1000 << doublings, 30000));
}

void LoginThrottle::forgetOld(Tally& t, Clock::time_point now) const
{
    if (t.failures > 0 && t.lastFailure + kForgetAfter < now) {
        t.failures = 0;
        t.notBefore = {};
    }
}

std::chrono::milliseconds LoginThrottle::begin(const QString& account, const QString& place, Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    // Looking up creates an entry for every account and place tried; failed prunes them.
    Tally& a = accounts_[account];
    Tally& p = places_[place];
    forgetOld(a, now);
    forgetOld(p, now);
    const std::chrono::milliseconds wait = std::max(left(a.notBefore, now), left(p.notBefore, now));
    if (wait.count() > 0) return wait;
    // One try per account and four per place at once; the others are told to come back after
    // kTurn.
    if (a.underWay > 0 || p.underWay >= kTriesAtOncePerPlace) return kTurn;
    ++a.underWay;
    ++p.underWay;
    return std::chrono::milliseconds(0);
}

std::chrono::milliseconds LoginThrottle::failed(const QString& account, const QString& place, Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    std::chrono::milliseconds wait(0);
    for (Tally* t : {&accounts_[account], &places_[place]}) {
        t->underWay = std::max(0, t->underWay - 1);
        ++t->failures;
        t->lastFailure = now;
        t->notBefore = now + loginWait(t->failures);
        wait = std::max(wait, loginWait(t->failures));
    }
    // accounts and places that stopped trying long ago are forgotten, so the tables stay small
    for (QHash<QString, Tally>* table : {&accounts_, &places_})
        if (table->size() > 10000)
            for (auto it = table->begin(); it != table->end();)
                it = it->underWay == 0 && it->lastFailure + kForgetAfter < now ? table->erase(it) : std::next(it);
    return wait;
}

void LoginThrottle::succeeded(const QString& account, const QString& place)
{
    std::lock_guard<std::mutex> g(lock_);
    // The whole account tally goes, its under-way count included; the place keeps its failures and
    // only releases the try.
    accounts_.remove(account);
    Tally& p = places_[place];
    p.underWay = std::max(0, p.underWay - 1);
}

void LoginThrottle::ended(const QString& account, const QString& place)
{
    std::lock_guard<std::mutex> g(lock_);
    for (Tally* t : {&accounts_[account], &places_[place]}) t->underWay = std::max(0, t->underWay - 1);
}

} // namespace app
