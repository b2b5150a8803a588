#include "core/LoginThrottle.h"

#include <algorithm>

namespace app {

std::chrono::milliseconds loginWait(int failures)
{
    if (failures <= 1) return std::chrono::milliseconds(0);
    const int doublings = std::min(failures - 2, 10);
    return std::chrono::milliseconds(std::min(500 << doublings, 30000));
}

std::chrono::milliseconds LoginThrottle::waitBeforeTry(const QString& place, Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    const auto it = places_.constFind(place);
    if (it == places_.constEnd() || it->notBefore <= now) return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(it->notBefore - now);
}

std::chrono::milliseconds LoginThrottle::failed(const QString& place, Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    Place& p = places_[place];
    ++p.failures;
    const std::chrono::milliseconds wait = loginWait(p.failures);
    p.notBefore = now + wait;
    // a place that stopped trying long ago is forgotten, so the table stays small
    if (places_.size() > 10000)
        for (auto it = places_.begin(); it != places_.end();)
            it = it->notBefore + std::chrono::hours(1) < now ? places_.erase(it) : std::next(it);
    return wait;
}

void LoginThrottle::succeeded(const QString& place)
{
    std::lock_guard<std::mutex> g(lock_);
    places_.remove(place);
}

} // namespace app
