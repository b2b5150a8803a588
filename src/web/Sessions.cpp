#include "web/Sessions.h"

#include <QRandomGenerator>

namespace web {

QByteArray randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

std::shared_ptr<Session> Sessions::add(std::unique_ptr<Session> s)
{
    std::shared_ptr<Session> shared(std::move(s));
    shared->id = randomToken();
    shared->token = randomToken();
    shared->lastUsed = Clock::now();
    std::lock_guard<std::mutex> g(lock_);
    sessions_.insert(shared->id, shared);
    return shared;
}

std::shared_ptr<Session> Sessions::find(const QByteArray& id, Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return nullptr;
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
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = now - (*it)->lastUsed > idle_ ? sessions_.erase(it) : std::next(it);
}

int Sessions::count()
{
    std::lock_guard<std::mutex> g(lock_);
    return int(sessions_.size());
}

} // namespace web
