#pragma once
// A few rows of a plant, written the way the program writes them, for tests that need
// exactly the rows they look at.
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <initializer_list>

namespace testing_support {

class Plant {
public:
    explicit Plant(db::Connection& c) : c_(c) {}

    // department: s_staffpos_hl, which the workers list shows as "Должность"; position: the one the card
    // saves and the time sheet Т-13 prints
    qint64 worker(const QString& fio, const QString& department = QString(), const QString& position = QString());
    void setWorkerCode(qint64 id, const QString& sCode); // the enterprise person's s_code
    qint64 group(const QString& name, bool excluded = false);
    qint64 item(const QString& mark, qint64 group, double boxes = 1);
    qint64 kind(const QString& name);
    qint64 operation(qint64 item, qint64 kind, int naimen, std::initializer_list<double> normPrices);
    qint64 record(const QDate& date, int shift, qint64 worker, qint64 operation, int qty, int rejects, double price, int hours,
                  const char* ok = "no", int color = 0);
    qint64 work(const QDate& date, qint64 worker, int kind, qint64 group, int hours, double price, bool night = false,
                bool holiday = false);

    qint64 scalar(const QString& sql, const QVariantList& params = {});

private:
    db::Connection& c_;
};

} // namespace testing_support
