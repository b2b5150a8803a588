#pragma once
// The month's pay lines: one per worker with what the month earned, as the pay sheet prints them and
// the hand-over to payroll passes them on. Its figures are the detailed report by workers' worker
// footers for the same period: piece-work hours and earnings (the report's rows, each rounded to the
// kopeck as the report rounds them, added up), the hourly-paid works by kind and day or night with
// their hours and amounts, the total and the total without the coefficient р/к (each line's to the
// kopeck, the totals the lines added up: the same rule as the report's). Workers with hourly works
// alone (whom the detailed report, made of shift records, has no footer for) get their line too, so
// the sheet's totals are the report's grand totals.
//
// The coefficient р/к (районный коэффициент) is the plant's setting "pay.coefficient", 1.2 until the
// administrator sets another; the reports and the pay sheet divide by it alike.
#include <QDate>
#include <optional>
#include <QString>

namespace db {
class Connection;
class Query;
} // namespace db

namespace app {

// The coefficient р/к in thousandths (1200 for 1.2), so that a division by it is exact in kopecks.
struct PayCoefficient {
    int thousandths = 1200;
    double value() const { return thousandths / 1000.0; }
    // "1,2", "1,15" with the system's decimal point
    QString text() const;
    // "1.2" for a statement
    QString sqlText() const;
    bool operator==(const PayCoefficient&) const = default;
};
// From a setting's text ("1.2", "1,15"); nothing for anything not between 1 and 3 with at most three decimals.
std::optional<PayCoefficient> parsePayCoefficient(const QString& text);
// The plant's, 1.2 where none is kept (or what is kept is not a coefficient).
PayCoefficient readPayCoefficient(db::Connection& c);
void writePayCoefficient(db::Connection& c, const PayCoefficient& k);
// An amount without the coefficient, to the kopeck: the amount divided by it, half a kopeck away
// from zero, as the database's round(amount / k, 2) gives it (1.2: 0,03 → 0,03; 100,00 → 83,33). The
// amount is one of kopecks (a sum of amounts rounded to the kopeck). One rule for every report line
// and the pay sheet; a total "без р/к" is the sum of its lines' figures.
double netOf(double amount, const PayCoefficient& k);

// One worker's line, by name. Parameters :from and :to (the period, the end excluded), the
// department (an id, 0 for the workers of none, -1 for all) and the coefficient, set by
// setPayPeriod. Columns: w_id, fio, tab_no (the personnel number), department, piece_h, piece_sum,
// aux_day_h, aux_day, aux_night_h, aux_night, avg_day_h, avg_day, avg_night_h, avg_night, total_h,
// total, and net, the total without р/к to the kopeck (as netOf); the totals line adds the lines.
// Where the lines are read from: the plant's tables, or one worker's own rows through the server's
// views of them (his account reads nothing else; the lines then are his line alone, the very
// statement, so his month page shows the sum his pay sheet line shows, to the kopeck).
enum class PayRows { Plant, Own };
QString paySheetStatement(PayRows rows = PayRows::Plant);
void setPayPeriod(db::Query& q, const QDate& from, const QDate& to, const PayCoefficient& k = {}, int department = -1);

// The money columns and the hours columns of a line, in the sheet's order.
extern const char* const kPayMoney[]; // piece_sum … avg_night, total
extern const char* const kPayHours[]; // piece_h … avg_night_h, total_h
constexpr int kPayKinds = 6; // piece, aux day, aux night, avg day, avg night, total

// The days each worker worked of each kind in the period: w_id, piece_d, aux_day_d, aux_night_d,
// avg_day_d, avg_night_d (the dates with such records or works). Parameters :from, :to.
QString payDaysStatement();

} // namespace app
