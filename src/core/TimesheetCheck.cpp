/*
 * Compares each day cell of a month's monthly timesheet rows with the sum of the source rows it is
 * built from, and has the server rewrite the cells that differ. There are two statements, one per
 * family: shift rows against accounts_dep.smena and hourly-work rows against accounts_dep.fatigue.
 * Both use the parameters from checkParameters and the unnesting built by cellsOf. readDifferences
 * reads either result into CellDifference values by column position. checkTimesheet runs both
 * statements in one transaction, and repairTimesheet sends the cells it found to a server function
 * as JSON.
 */
#include "core/TimesheetCheck.h"

#include "core/Period.h"
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace app {

namespace {

// The month's cells of the monthly rows of one family as (row key..., day, cell): the 31 day columns
// unnested, the days past the month's end left out. The month is the statements' parameters
// (checkParameters).
QString cellsOf(const QString& keys, const QString& family)
{
    // The columns are listed as h.d1 … h.d31 in order, so "with ordinality" numbers each cell with
    // its day. The filter d.day <= $5 then drops the days a short month lacks: for February 2023
    // $5 is 28, so d29–d31 are left out.
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("h.d%1").arg(d);
    return QStringLiteral("select ") + keys
           + QStringLiteral(", d.day::integer as day, d.cell\n"
                            "    from accounts_dep.h_tabel h\n"
                            "    cross join lateral unnest(array[")
           + days.join(QStringLiteral(", "))
           + QStringLiteral("]) with ordinality as d(cell, day)\n"
                            "    where h.month = $3 and h.year = $4 and ")
           + family + QStringLiteral(" and d.day <= $5");
}

// A NULL stays distinct from 0 here, so the check can tell an empty cell, or a day without
// sources, from a cell that holds 0.
std::optional<qint64> optionalNumber(const db::Result& r, int row, int col)
{
    if (r.isNull(row, col)) return std::nullopt;
    return r.integer(row, col);
}

qint64 number(const db::Result& r, int row, int col) { return r.integer(row, col); }
QString text(const db::Result& r, int row, int col) { return r.text(row, col).trimmed(); }

void readDifferences(db::Connection& c, const QString& statement, const QVariantList& month, bool work, std::vector<CellDifference>& out)
{
    const db::Result r = c.exec(statement, month);
    for (int i = 0; i < r.rows(); ++i) {
        CellDifference d;
        d.work = work;
        d.worker = number(r, i, 0);
        d.name = text(r, i, 1);
        if (work) {
            d.kind = number(r, i, 2);
            d.night = int(number(r, i, 3));
            d.group = number(r, i, 4);
            d.groupName = text(r, i, 5);
        } else {
            d.shift = int(number(r, i, 2));
        }
        // In the shift statement the day comes right after fio and shift, at column 3. The work
        // statement puts four keys (kind, night, grp, grp_name) before it, so there the day is at
        // column 6. In both, the day is followed by cell, hours, records and missing.
        const int k = work ? 6 : 3;
        d.day = int(number(r, i, k));
        d.cell = optionalNumber(r, i, k + 1);
        d.hours = optionalNumber(r, i, k + 2);
        d.records = int(number(r, i, k + 3));
        d.rowMissing = r.boolean(i, k + 4);
        out.push_back(std::move(d));
    }
}

} // namespace

QVariantList checkParameters(int month, int year)
{
    const QDate first = monthFirstDay(month, year);
    // The order must match $1…$5 in the statements. $2 is only used as an exclusive bound (data <
    // $2). For month 2 of 2024 the parameters are the 1st of February, the bound, 2, 2024 and 29.
    return {first, monthEndDay(month, year), month, year, first.daysInMonth()};
}

QString shiftCheckStatement()
{
    // Source rows are summed per worker, shift and date, and the date becomes a day number (the
    // 5th minus the 1st plus 1 is 5). The full join keeps cells without sources and sources
    // without a monthly row. "is distinct from" counts an empty cell with no sources as equal, but
    // flags a 0 in a cell without records.
    return QStringLiteral("with src as (\n"
                          "    select w_id, smena, data - $1::date + 1 as day, sum(time) as hours, count(*) as records\n"
                          "    from accounts_dep.smena\n"
                          "    where data >= $1 and data < $2 and smena > 0 and w_id is not null\n"
                          "    group by w_id, smena, data),\n"
                          "cells as (\n    ")
           + cellsOf(QStringLiteral("h.w_id, h.smena"), QStringLiteral("h.smena > 0"))
           + QStringLiteral(
               ")\n"
               "select coalesce(c.w_id, s.w_id) as worker, coalesce(p.fio, '') as fio, coalesce(c.smena, s.smena) as shift,\n"
               "       coalesce(c.day, s.day) as day, c.cell, s.hours, coalesce(s.records, 0) as records, c.w_id is null as missing\n"
               "from cells c full join src s on s.w_id = c.w_id and s.smena = c.smena and s.day = c.day\n"
               "left join accounts_dep.person p on p.id = coalesce(c.w_id, s.w_id)\n"
               "where c.cell is distinct from s.hours\n"
               "order by 2, 1, 3, 4");
}

QString workCheckStatement()
{
    // Cells are matched on five keys: worker, kind, night, group and day. Because both sides are
    // coalesced to 0, an empty cell and a 0 cell count as the same when there are no works.
    return QStringLiteral(
               "with src as (\n"
               "    select f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date - $1::date + 1 as day, sum(f.cnt) as hours, count(*) as records\n"
               "    from accounts_dep.fatigue f\n"
               "    where f.d_date >= $1 and f.d_date < $2\n"
               "    group by f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date),\n"
               "cells as (\n    ")
           + cellsOf(QStringLiteral("h.w_id, h.i_type, h.i_night, h.id_nom"), QStringLiteral("h.smena = 0"))
           + QStringLiteral(
               ")\n"
               "select coalesce(c.w_id, s.id_p) as worker, coalesce(p.fio, '') as fio, coalesce(c.i_type, s.id_o) as kind,\n"
               "       coalesce(c.i_night, s.i_night) as night, coalesce(c.id_nom, s.id_nom) as grp, coalesce(g.s_caption, '') as grp_name,\n"
               "       coalesce(c.day, s.day) as day, c.cell, s.hours, coalesce(s.records, 0) as records, c.w_id is null as missing\n"
               "from cells c full join src s on s.id_p = c.w_id and s.id_o = c.i_type and s.i_night = c.i_night\n"
               "     and s.id_nom = c.id_nom and s.day = c.day\n"
               "left join accounts_dep.person p on p.id = coalesce(c.w_id, s.id_p)\n"
               "left join cmn_classifier.item g on g.id = coalesce(c.id_nom, s.id_nom)\n"
               "where coalesce(c.cell, 0) <> coalesce(s.hours, 0)\n"
               "order by 2, 1, 3, 4, 5, 7");
}

std::vector<CellDifference> checkTimesheet(db::Connection& c, int month, int year)
{
    std::vector<CellDifference> out;
    // Both families seen at one moment.
    db::Transaction tx(c);
    const QVariantList params = checkParameters(month, year);
    // The shift differences go into `out` first, then the hourly-work ones, each family in its
    // statement's order.
    readDifferences(c, shiftCheckStatement(), params, false, out);
    readDifferences(c, workCheckStatement(), params, true, out);
    tx.commit();
    return out;
}

int repairTimesheet(db::Connection& c, int month, int year)
{
    // The cells found unlike their sources are rewritten from them by the server, which takes the
    // month's locks of both families first: a cell a save has put right meanwhile is written as it
    // is, so naming one more than needed does no harm.
    QJsonArray cells;
    // Only each cell's keys are sent, never its values, so the server computes the sums itself.
    for (const CellDifference& d : checkTimesheet(c, month, year)) {
        QJsonObject cell{{QStringLiteral("work"), d.work}, {QStringLiteral("worker"), d.worker}, {QStringLiteral("day"), d.day}};
        if (d.work) {
            cell.insert(QStringLiteral("kind"), d.kind);
            cell.insert(QStringLiteral("night"), d.night);
            cell.insert(QStringLiteral("group"), d.group);
        } else {
            cell.insert(QStringLiteral("shift"), d.shift);
        }
        cells.append(cell);
    }
    // When nothing differs, the server function is not called at all.
    if (cells.isEmpty()) return 0;
    // The function's single value, read at row 0, column 0, is returned as the count of cells
    // rewritten.
    return int(c.exec(QStringLiteral("select accounts_dep.repair_timesheet_cells($1, $2, $3::jsonb)"),
                      {month, year, QString::fromUtf8(QJsonDocument(cells).toJson(QJsonDocument::Compact))})
                   .integer(0, 0));
}

} // namespace app
