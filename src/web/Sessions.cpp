/*
 * Keeps login sessions in memory under a mutex, keyed by a random id. A session expires once idle
 * longer than idle_, and lookups and sweeps remove expired ones. roomForOneMore clears expired
 * sessions and compares the count with total_, and add limits each login to kPerAccount sessions.
 */
#include "web/Sessions.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace web {

QByteArray randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // Eight 32-bit words from the system generator fill the 32 bytes, which become a 64-character
    // hex string.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

bool Sessions::roomForOneMore(Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = sessions_.begin(); it != sessions_.end();) it = now - (*it)->lastUsed > idle_ ? sessions_.erase(it) : std::next(it);
    return sessions_.size() < total_;
}

std::shared_ptr<Session> Sessions::add(std::unique_ptr<Session> s)
{
    std::shared_ptr<Session> shared(std::move(s));
    shared->id = randomToken();
    shared->token = randomToken();
    shared->lastUsed = Clock::now();
    std::lock_guard<std::mutex> g(lock_);
    // the person's oldest sessions end: their connections close once no request uses them
    std::vector<std::shared_ptr<Session>> his;
    for (const auto& x : sessions_)
        if (x->person.login == shared->person.login) his.push_back(x);
    std::sort(his.begin(), his.end(), [](const auto& a, const auto& b) { return a->lastUsed < b->lastUsed; });
    // Removes the size − kPerAccount + 1 oldest, so with the new one the login holds at most
    // kPerAccount.
    for (size_t i = 0; i + kPerAccount <= his.size(); ++i) sessions_.remove(his[i]->id);
    sessions_.insert(shared->id, shared);
    return shared;
}

std::shared_ptr<Session> Sessions::find(const QByteArray& id, Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return nullptr;
    // A session idle exactly idle_ still counts. A lookup also renews it.
    if (now - (*it)->lastUsed > idle_) {
        sessions_.erase(it);
        return nullptr;
    }
    (*it)->lastUsed = now;
    return *it;
}

void Sessions::remove(const QByteArray& id)
{
    std::lock_guard<std::mutex> g(lock_);
    sessions_.remove(id);
}

void Sessions::endIdle(Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = sessions_.begin(); it != sessions_.end();) it = now - (*it)->lastUsed > idle_ ? sessions_.erase(it) : std::next(it);
}

int Sessions::count()
{
    std::lock_guard<std::mutex> g(lock_);
    return int(sessions_.size());
}

} // namespace web
