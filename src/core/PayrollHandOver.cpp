/*
 * Builds a closed month's hand-over to payroll and writes it out as a workbook or CSV.
 * readHandOver first gathers every refusal: month not closed, a department's Т-13 not issued or
 * changed since issue, or an issued sheet whose workers are gone. Only with none does it flatten
 * the issued time sheets and the pay sheet into HandOverRow lines, one per worker and code.
 * writeHandOverSheet or handOverCsv then renders those rows under the shared eight-column header.
 * recordHandOver reports the file's SHA-256, row count and totals to the server.
 */
#include "PayrollHandOver.h"

#include "core/Calendar.h"
#include "core/ClosedMonths.h"
#include "core/IssuedTimesheets.h"
#include "core/Period.h"
#include "core/Settings.h"
#include "core/T13.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/sheet/Workbook.h"

#include <QCryptographicHash>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

namespace app {

namespace {

// Setting-key suffixes, in the same order as the HandOverCodes members listed in codeOf and as the
// first five entries of kPayMoney and kPayHours, so one index k names the same work kind in all of
// them.
const char* const kCodeKeys[] = {"piece", "aux_day", "aux_night", "avg_day", "avg_night"};

// k must be 0…4; there is no bounds check on the array below.
QString* codeOf(HandOverCodes& c, int k)
{
    QString* all[] = {&c.piece, &c.auxDay, &c.auxNight, &c.avgDay, &c.avgNight};
    return all[k];
}

// Hours as the file writes them: "8", "7,5" with the decimal point given.
QString hoursText(int minutes, QChar point) { return db::formatGeneral(db::roundHalfEven(minutes / 60.0, 2), point); }
// Whole kopecks as text with a sign and two fraction digits: -12345 → "-123,45" with a comma, 5 →
// "0,05", since the remainder is zero-padded to two places.
QString moneyText(qint64 kopecks, QChar point)
{
    const qint64 a = kopecks < 0 ? -kopecks : kopecks;
    return QStringLiteral("%1%2%3%4")
        .arg(kopecks < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(point)
        .arg(a % 100, 2, 10, QChar(u'0'));
}

// One header shared by the workbook and the CSV, built on first use; its names hold no ";", quote
// or line break, so the CSV writes them unquoted.
const QStringList& headerRow()
{
    static const QStringList h = {QStringLiteral("Период"), QStringLiteral("Табельный номер"),
                                  QStringLiteral("ФИО"),    QStringLiteral("Подразделение"),
                                  QStringLiteral("Код"),    QStringLiteral("Дни"),
                                  QStringLiteral("Часы"),   QStringLiteral("Сумма")};
    return h;
}

// Windows-1251 of a character, 0 where it has none. The Cyrillic alphabet and the punctuation the
// code page holds; plain ASCII as it is.
unsigned char cp1251(char16_t u)
{
    // ASCII maps to itself, so U+0000 gives 0 as well and handOverCsv refuses it like any other
    // unmappable character.
    if (u < 0x80) return static_cast<unsigned char>(u);
    // The 64 letters А…я lie in one run in both encodings: 'А' (0x0410) → 0xC0, 'я' (0x044F) →
    // 0xFF.
    if (u >= 0x0410 && u <= 0x044F) return static_cast<unsigned char>(0xC0 + (u - 0x0410));
    static const char16_t upper[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    };
    // The other characters are found by a linear search; a match at position i gives byte 0x80 +
    // i.
    for (int i = 0; i < 64; ++i)
        if (upper[i] == u) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// A CSV field: quoted when it holds the separator, a quote or a line break.
QString csvField(const QString& s)
{
    // A field is returned as is unless it holds one of these characters. Otherwise it is wrapped
    // in quotes with inner quotes doubled: a"b → "a""b".
    if (!s.contains(u';') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r')) return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace

HandOverCodes readHandOverCodes(db::Connection& c)
{
    HandOverCodes codes;
    const std::map<QString, QString> kept = readSettings(c, QStringLiteral("handover.code."));
    for (int k = 0; k < 5; ++k) {
        const auto it = kept.find(QStringLiteral("handover.code.") + QString::fromLatin1(kCodeKeys[k]));
        // A kept value that is blank after trimming leaves the built-in default in place.
        if (it != kept.end() && !it->second.trimmed().isEmpty()) *codeOf(codes, k) = it->second.trimmed();
    }
    return codes;
}

void writeHandOverCodes(db::Connection& c, const HandOverCodes& codes)
{
    // Both sides are compared after trimming, so only codes that really change are written, all
    // within one transaction. An empty new code is stored as empty, and readHandOverCodes then
    // reads it back as the default.
    HandOverCodes kept = readHandOverCodes(c), now = codes;
    db::Transaction tx(c);
    for (int k = 0; k < 5; ++k)
        if (codeOf(now, k)->trimmed() != *codeOf(kept, k))
            writeSetting(c, QStringLiteral("handover.code.") + QString::fromLatin1(kCodeKeys[k]), codeOf(now, k)->trimmed());
    tx.commit();
}

HandOver readHandOver(db::Connection& c, ProductionCalendar& calendar, int month, int year, const HandOverCodes& codes,
                      const PayCoefficient& k)
{
    HandOver h;
    h.year = year;
    h.month = month;
    const QString monthText = QStringLiteral("%1 %2").arg(monthName(month).toLower()).arg(year);

    // the last hand-over, and whether the month was reopened since
    const db::Result last = c.exec(QStringLiteral("select to_char(h.made_at, 'YYYY-MM-DD\"T\"HH24:MI:SS'), h.kind,"
                                                  "       coalesce(c.closed_at > h.made_at, true)"
                                                  "  from accounts_dep.payroll_handover h"
                                                  "  left join accounts_dep.closed_month c on c.year = h.year and c.month = h.month"
                                                  " where h.year = $1 and h.month = $2 order by h.made_at desc, h.id desc limit 1"),
                                   {year, month});
    // With no previous hand-over, lastMade stays empty. coalesce makes reopenedSince true when the
    // month has no closed_month row. Otherwise it is true only if the month was closed again after
    // that hand-over.
    if (last.rows()) {
        h.lastMade = QDateTime::fromString(last.text(0, 0), Qt::ISODate);
        h.lastKind = last.text(0, 1);
        h.reopenedSince = last.text(0, 2) == u"t";
    }
    // Refusals are only collected here and checked after all the tests below, so the user sees
    // every reason at once.
    if (!monthClosed(c, year, month))
        h.refusals << QStringLiteral("Месяц %1 не закрыт: передать в расчёт можно только закрытый месяц («Сервис → Закрытие месяца»).")
                          .arg(monthText);

    // the time sheets issued, the last of each department, against the month as it stands
    std::map<int, IssuedTimesheet> issued;
    // Keyed by department id, so a later entry of issuedOfMonth for the same department replaces
    // an earlier one.
    for (IssuedTimesheet& t : issuedOfMonth(c, year, month)) issued[t.departmentId] = std::move(t);
    const std::vector<T13Line> now = readT13(c, calendar, month, year);
    const std::vector<T13Form> forms = t13Forms(now);
    std::vector<std::pair<const T13Form*, std::vector<T13Line>>> sheets;
    for (const T13Form& f : forms) {
        const QString dep = f.department.isEmpty() ? QStringLiteral("без подразделения") : f.department;
        const auto it = issued.find(f.departmentId);
        if (it == issued.end()) {
            h.refusals << QStringLiteral("Табель Т-13 за %1 не выдан: %2 («Табель → Табель Т-13», «Выдать»).").arg(monthText, dep);
            continue;
        }
        std::vector<T13Line> lines = linesFromIssued(it->second.lines);
        // An issued sheet is accepted only if the time sheet as it stands now gives no differences
        // over the form's lines (f.first, f.count).
        if (!t13Changes(lines, now, f.first, f.count).isEmpty())
            h.refusals
                << QStringLiteral("Табель Т-13 (%1) изменился после выдачи %2: выдайте корректирующий.").arg(dep, it->second.caption());
        sheets.emplace_back(&f, std::move(lines));
        // Matched sheets are removed, so what remains in issued after the loop are sheets of
        // departments that have no form now.
        issued.erase(it);
    }
    for (const auto& [dep, t] : issued)
        if (!linesFromIssued(t.lines).empty())
            h.refusals << QStringLiteral("Табель Т-13 (%1) выдан %2, а работников в нём теперь нет: выдайте корректирующий.")
                              .arg(t.department.isEmpty() ? QStringLiteral("без подразделения") : t.department, t.caption());
    // Any refusal stops the build: rows, minutes and kopecks stay empty and zero.
    if (!h.refusals.isEmpty()) return h;

    // The period as "MM.YYYY", month padded to two digits.
    const QString period = QStringLiteral("%1.%2").arg(month, 2, 10, QChar(u'0')).arg(year);
    // each worker's rows, in the time sheets' order, then those with pay alone
    std::vector<qint64> order;
    // Rows grouped by worker; order keeps each worker's first appearance, so time-sheet workers
    // come in sheet order and pay-only workers follow.
    QHash<qint64, std::vector<HandOverRow>> rowsOf;
    auto base = [&](qint64 worker, const QString& no, const QString& name, const QString& dep) {
        HandOverRow r;
        r.period = period;
        r.worker = worker;
        r.personnelNumber = no;
        r.name = name;
        r.department = dep;
        return r;
    };
    for (const auto& [form, lines] : sheets) {
        for (const T13Line& l : lines) {
            if (!rowsOf.contains(l.worker)) order.push_back(l.worker);
            std::vector<HandOverRow>& rows = rowsOf[l.worker];
            h.minutes += l.monthMinutes;
            for (int kind = 0; kind < kT13Kinds; ++kind) {
                const T13Line::Kind& kd = l.kinds[size_t(kind)];
                // Kinds with no minutes give no row. Absences below get days only, so hasHours and
                // hasAmount stay false there.
                if (kd.minutes <= 0) continue;
                HandOverRow r = base(l.worker, l.personnelNumber, l.name, form->department);
                r.code = t13KindCode(T13Kind(kind));
                r.days = kd.days;
                r.minutes = kd.minutes;
                r.hasHours = true;
                rows.push_back(r);
            }
            for (const auto& [code, days] : l.absences) {
                HandOverRow r = base(l.worker, l.personnelNumber, l.name, form->department);
                r.code = code;
                r.days = days;
                rows.push_back(r);
            }
        }
    }

    // the pay lines and the days of each kind of work
    const QDate from(year, month, 1), to = from.addMonths(1);
    db::Query pay(&c);
    pay.setSql(paySheetStatement());
    // The plant-wide statement for all departments, one line per worker.
    setPayPeriod(pay, from, to, k);
    pay.open();
    db::Query days(&c);
    days.setSql(payDaysStatement());
    days.paramByName(QStringLiteral("from")).setAsDate(from);
    days.paramByName(QStringLiteral("from2")).setAsDate(from);
    days.paramByName(QStringLiteral("to")).setAsDate(to);
    days.paramByName(QStringLiteral("to2")).setAsDate(to);
    days.open();
    QHash<qint64, int> dayRow;
    const int dW = days.fieldIndex(QStringLiteral("w_id"));
    // Maps a worker to his row in the days result; a worker without one gets 0 days below.
    for (int r = 0; r < days.recordCount(); ++r) dayRow.insert(days.text(r, dW).toLongLong(), r);
    const char* const dayFields[] = {"piece_d", "aux_day_d", "aux_night_d", "avg_day_d", "avg_night_d"};
    const int fW = pay.fieldIndex(QStringLiteral("w_id")), fNo = pay.fieldIndex(QStringLiteral("tab_no")),
              fName = pay.fieldIndex(QStringLiteral("fio")), fDep = pay.fieldIndex(QStringLiteral("department")),
              fTotal = pay.fieldIndex(QStringLiteral("total"));
    HandOverCodes named = codes;
    // The department written on pay rows is the pay line's own, not a time-sheet form's.
    for (int r = 0; r < pay.recordCount(); ++r) {
        const qint64 w = pay.text(r, fW).toLongLong();
        if (!rowsOf.contains(w)) order.push_back(w);
        std::vector<HandOverRow>& rows = rowsOf[w];
        // The hand-over total is the sum of each line's total, each rounded to the kopeck.
        h.kopecks += std::llround(pay.value(r, fTotal).toDouble() * 100);
        // Five kinds only: kPayHours and kPayMoney also end with the total, which is not handed
        // over as a code.
        for (int kind = 0; kind < 5; ++kind) {
            const int hours = int(std::llround(pay.value(r, pay.fieldIndex(QString::fromLatin1(kPayHours[kind]))).toDouble()));
            const qint64 kopecks = std::llround(pay.value(r, pay.fieldIndex(QString::fromLatin1(kPayMoney[kind]))).toDouble() * 100);
            // Kinds with neither hours nor money are left out.
            if (hours == 0 && kopecks == 0) continue;
            HandOverRow row = base(w, pay.text(r, fNo).trimmed(), pay.text(r, fName).trimmed(), pay.text(r, fDep).trimmed());
            row.code = *codeOf(named, kind);
            const auto dr = dayRow.constFind(w);
            row.days = dr == dayRow.cend() ? 0 : int(days.value(*dr, days.fieldIndex(QString::fromLatin1(dayFields[kind]))).toLongLong());
            row.minutes = hours * 60;
            row.hasHours = true;
            row.kopecks = kopecks;
            row.hasAmount = true;
            rows.push_back(row);
        }
    }
    // Flattens the groups in the collected order; each worker's time codes precede his pay codes.
    for (qint64 w : order)
        for (HandOverRow& r : rowsOf[w]) h.rows.push_back(std::move(r));
    return h;
}

QString handOverFormatKey(HandOverFormat f)
{
    switch (f) {
    case HandOverFormat::Xlsx:
        return QStringLiteral("xlsx");
    case HandOverFormat::CsvUtf8:
        return QStringLiteral("csv-utf8");
    case HandOverFormat::Csv1251:
        return QStringLiteral("csv-1251");
    }
    // Reached only for a value outside the enumeration; the key is then empty.
    return QString();
}

void writeHandOverSheet(sheet::Workbook& wb, const HandOver& h)
{
    sheet::Style money;
    money.numberFormat = QStringLiteral("0.00");
    const int sMoney = wb.addStyle(money);
    // The workbook's own decimal point is used for the text of hours and amounts, unlike the CSV's
    // fixed comma.
    const QChar point = wb.decimalPoint();
    for (int c = 0; c < headerRow().size(); ++c) {
        wb.write(1, c + 1, 1, headerRow()[c], true, true);
        wb.autoFit(1, c + 1);
    }
    // Row 1 holds the header, so data starts at row 2; empty hours or amounts leave their cells
    // unwritten.
    int row = 2;
    for (const HandOverRow& r : h.rows) {
        wb.write(1, 1, row, r.period, true, false);
        wb.write(1, 2, row, r.personnelNumber, true, false);
        wb.write(1, 3, row, r.name, true, false);
        wb.write(1, 4, row, r.department, true, false);
        wb.write(1, 5, row, r.code, true, false);
        wb.write(1, 6, row, QString::number(r.days), false, false);
        if (r.hasHours) wb.write(1, 7, row, hoursText(r.minutes, point), false, false);
        if (r.hasAmount) {
            wb.write(1, 8, row, moneyText(r.kopecks, point), false, false);
            wb.format(1, 8, row, sMoney);
        }
        ++row;
    }
    // Sheet name like "Передача 03.2026": month padded to two digits.
    wb.setSheetName(1, QStringLiteral("Передача %1.%2").arg(h.month, 2, 10, QChar(u'0')).arg(h.year));
}

std::optional<QByteArray> handOverCsv(const HandOver& h, HandOverFormat f, QString* error)
{
    QStringList lines;
    lines << headerRow().join(u';');
    for (const HandOverRow& r : h.rows)
        lines << QStringList{csvField(r.period),
                             csvField(r.personnelNumber),
                             csvField(r.name),
                             csvField(r.department),
                             csvField(r.code),
                             QString::number(r.days),
                             r.hasHours ? hoursText(r.minutes, u',') : QString(),
                             r.hasAmount ? moneyText(r.kopecks, u',') : QString()}
                     .join(u';');
    // Every line, the last included, ends with CRLF.
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Any format other than Csv1251 gets the byte-order mark and UTF-8, so the conversion below
    // can fail only for Windows-1251.
    if (f != HandOverFormat::Csv1251) return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QByteArray out;
    // One byte per UTF-16 unit, so the size is known in advance.
    out.reserve(text.size());
    int line = 1;
    // Characters outside the basic plane arrive as surrogate halves, which are not in the table
    // and so are refused.
    for (const QChar ch : text) {
        if (ch == u'\n') ++line;
        const unsigned char b = cp1251(ch.unicode());
        // The first character without a byte aborts the whole file; the partial output is
        // discarded.
        if (b == 0) {
            if (error)
                *error = QStringLiteral("Знак «%1» (строка %2 файла) нельзя записать в кодировке Windows-1251: выберите UTF-8.")
                             .arg(ch)
                             .arg(line);
            return std::nullopt;
        }
        out.append(char(b));
    }
    return out;
}

// Month padded to two digits, year first, so names sort by time.
QString handOverStem(const HandOver& h) { return QStringLiteral("Передача в расчёт %1-%2").arg(h.year).arg(h.month, 2, 10, QChar(u'0')); }

QString HandOverRecord::kindText() const
{
    // Any kind other than "corrective" or "repeat", an empty one included, reads as primary.
    if (kind == u"corrective") return QStringLiteral("корректирующая № %1").arg(correction);
    if (kind == u"repeat") return QStringLiteral("повторная");
    return QStringLiteral("первичная");
}

QString sha256Hex(const QByteArray& bytes)
{
    // 64 lowercase hex digits, as QByteArray::toHex gives them.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

HandOverRecord recordHandOver(db::Connection& c, const HandOver& h, const QString& fileName, HandOverFormat f, const QByteArray& bytes)
{
    // Totals go as text with a '.' point, cast to numeric by the statement; the server returns the
    // record's kind, correction number and time.
    const db::Result r = c.exec(QStringLiteral("select id, kind, correction, to_char(made_at, 'YYYY-MM-DD\"T\"HH24:MI:SS')"
                                               "  from accounts_dep.record_handover($1, $2, $3, $4, $5, $6, $7::numeric, $8::numeric)"),
                                {h.year, h.month, fileName, handOverFormatKey(f), sha256Hex(bytes), int(h.rows.size()),
                                 hoursText(h.minutes, u'.'), moneyText(h.kopecks, u'.')});
    HandOverRecord rec;
    rec.id = r.integer(0, 0);
    rec.kind = r.text(0, 1);
    rec.correction = int(r.integer(0, 2));
    rec.madeAt = QDateTime::fromString(r.text(0, 3), Qt::ISODate);
    return rec;
}

} // namespace app
