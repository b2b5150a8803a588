#pragma once
// The two kinds of hourly-paid works. Their numbers are reserved rows of the reference tables: the
// kind of operation, the operation and the item 7777 stand for the auxiliary works ("хоз. работы",
// a fixed price per hour), 7778 for the average-piecework works ("ср. сдельная", the worker's own
// piece earnings per hour of the month). The works (fatigue.id_o) and their timesheet rows
// (h_tabel.i_type) carry these numbers; statements name them by number, as the database holds them.
#include <QtGlobal>

namespace app {

enum class HourlyWorkKind : qint64 {
    Auxiliary = 7777,
    AveragePiecework = 7778,
};

// The kind's number as the tables hold it.
constexpr qint64 kindId(HourlyWorkKind kind) { return qint64(kind); }

// One of the two reserved numbers.
constexpr bool isHourlyWorkKind(qint64 id)
{
    return id == kindId(HourlyWorkKind::Auxiliary) || id == kindId(HourlyWorkKind::AveragePiecework);
}

} // namespace app
