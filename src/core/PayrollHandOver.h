#pragma once
// The hand-over to payroll ("Табель → Передача в расчёт", the administrator's): a closed month as
// payroll imports it, one flat row per worker and code: period, personnel number, name, department,
// the code, days, hours, amount. The codes are the time sheet's kinds of hours (Я, Н, С, РВ) and
// absence codes (Б, ОТ, НН, …) with their days and hours, as the Т-13 issued last for each department
// has them, and the plant's pay codes of piece work, auxiliary and average-piecework works by day and
// night with their days, hours and amounts, as the pay sheet has them. Written as an .xlsx table (one
// header row, numbers as numbers) or as CSV (";", UTF-8 with a byte-order mark, or Windows-1251);
// each hand-over is recorded by the server (who, when, the file's SHA-256) and in the trail. Only a
// closed month is handed over, and only when its time sheets issued are the month as it stands; a
// month reopened after a hand-over is handed over again as a corrective one.
#include "core/PayLines.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Connection;
}
namespace sheet {
class Workbook;
}

namespace app {

class ProductionCalendar;

// The plant's pay codes of the works (settings "handover.code.piece", …), what payroll knows them by;
// until the administrator sets them, the names below.
struct HandOverCodes {
    QString piece = QStringLiteral("СДЕЛ");
    QString auxDay = QStringLiteral("ХОЗ.ДН");
    QString auxNight = QStringLiteral("ХОЗ.НЧ");
    QString avgDay = QStringLiteral("СРСД.ДН");
    QString avgNight = QStringLiteral("СРСД.НЧ");
};
HandOverCodes readHandOverCodes(db::Connection& c);
void writeHandOverCodes(db::Connection& c, const HandOverCodes& codes);

struct HandOverRow {
    QString period; // "11.2026"
    QString personnelNumber, name, department;
    QString code;
    int days = 0;
    int minutes = 0; // hours as minutes; an absence has none
    bool hasHours = false;
    qint64 kopecks = 0; // the amount; the time codes have none
    bool hasAmount = false;
    qint64 worker = 0; // the worker's number in the timesheet rows
};

// What a hand-over of a month is made of, or why it cannot be made.
struct HandOver {
    int year = 0, month = 0;
    std::vector<HandOverRow> rows;
    int minutes = 0; // the month's hours of every worker (the time sheets' column 6)
    qint64 kopecks = 0; // the pay sheet's total
    QStringList refusals; // empty: it can be made
    // the last hand-over of the month, and whether the month was reopened since (a corrective one is due)
    std::optional<QDateTime> lastMade;
    QString lastKind;
    bool reopenedSince = false;
};
// Reads it: the month's time sheets issued (the last of each department), the time sheet as it stands
// now to compare, the pay lines and their days.
HandOver readHandOver(db::Connection& c, ProductionCalendar& calendar, int month, int year, const HandOverCodes& codes,
                      const PayCoefficient& k);

enum class HandOverFormat { Xlsx, CsvUtf8, Csv1251 };
QString handOverFormatKey(HandOverFormat f); // "xlsx", "csv-utf8", "csv-1251"

// The table as a workbook (sheet 1: one header row, then the rows).
void writeHandOverSheet(sheet::Workbook& wb, const HandOver& h);
// The table as CSV: ";" between fields, a decimal comma, CRLF line ends, fields with ";", quotes or
// line breaks quoted. UTF-8 with a byte-order mark, or Windows-1251; nothing for a text Windows-1251
// cannot hold, `error` naming it.
std::optional<QByteArray> handOverCsv(const HandOver& h, HandOverFormat f, QString* error = nullptr);

// The file's name stem: "Передача в расчёт 2026-11".
QString handOverStem(const HandOver& h);

// What the server recorded of a file made.
struct HandOverRecord {
    qint64 id = 0;
    QString kind; // "primary", "corrective", "repeat"
    int correction = 0;
    QDateTime madeAt;
    // "первичная", "корректирующая № 1", "повторная"
    QString kindText() const;
};
// Records the file (its bytes' SHA-256), in the trail; the server's refusal (an open month, no time
// sheet issued) is thrown as db::DbError.
HandOverRecord recordHandOver(db::Connection& c, const HandOver& h, const QString& fileName, HandOverFormat f, const QByteArray& bytes);
QString sha256Hex(const QByteArray& bytes);

} // namespace app
