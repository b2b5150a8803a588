// A month-end as payroll takes it, November 2026 on the plant's default clock (4th a holiday, 3rd
// the shortened day before it): two departments with their heads; a worker hired on the 16th, one
// dismissed on the 10th, one with nothing entered, two namesakes; an evening shift on the shortened
// day running past midnight into the holiday; hours on a day of sick leave; piece work and an
// auxiliary work. Every figure below is worked out here by hand: the Т-13 per department, the
// warnings, the pay sheet's lines, the hand-over file (read back from its CSV), its record and trail;
// what the server refuses to whom.
#include "core/Absences.h"
#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "core/HourlyWorkRows.h"
#include "core/IssuedTimesheets.h"
#include "core/PayLines.h"
#include "core/PayrollHandOver.h"
#include "core/ShiftRows.h"
#include "core/Staff.h"
#include "core/T13.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/ProgramTest.h"
#include "timesheets/T13Text.h"
#include "timesheets/HandOverWindow.h"
#include "timesheets/T13WarningsDialog.h"
#include "timesheets/T13Window.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <tuple>

using namespace app;

namespace testing_support {
namespace {

class MonthEndTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        db::Connection& admin = as(As::Admin);
        shop = department(QStringLiteral("Цех №1"), QStringLiteral("Начальник цеха"), QStringLiteral("Воронцов П. А."));
        store = department(QStringLiteral("Склад"), QStringLiteral("Заведующий складом"), QStringLiteral("Морозова Е. Г."));
        w1 = worker(QStringLiteral("Иванов И. И."), QStringLiteral("1001"), shop, QDate(2020, 3, 1), QDate());
        w2 = worker(QStringLiteral("Петров П. П."), QStringLiteral("1002"), shop, QDate(2026, 11, 16), QDate());
        w3 = worker(QStringLiteral("Сидоров С. С."), QStringLiteral("2001"), store, QDate(2019, 1, 1), QDate(2026, 11, 10));
        w4 = worker(QStringLiteral("Иванов И. И."), QStringLiteral("2002"), store, QDate(2021, 1, 1),
                    QDate()); // the namesake: nothing entered
        // the sick leave entered first, the 11th's shift after it
        Absence sick;
        sick.worker = w1;
        sick.kind = 19; // Б
        sick.from = QDate(2026, 11, 11);
        sick.to = QDate(2026, 11, 12);
        const std::optional<QString> refused = saveAbsence(admin, sick);
        ASSERT_FALSE(refused) << refused->toStdString();
        const qint64 g = plant.group(QStringLiteral("Корпуса"));
        const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), g), plant.kind(QStringLiteral("Сборка")), 0, {10});
        plant.record(QDate(2026, 11, 2), 1, w1, op, 10, 0, 12.5, 8); // 125.00
        plant.record(QDate(2026, 11, 3), 2, w1, op, 7, 1, 20, 10); // 120.00; 16:00–02:00 into the holiday
        plant.record(QDate(2026, 11, 11), 1, w1, op, 3, 0, 33.33, 8); // 99.99, on a day of his sick leave
        plant.record(QDate(2026, 11, 16), 1, w2, op, 4, 0, 25, 8); // 100.00, his first day
        plant.record(QDate(2026, 11, 2), 1, w3, op, 5, 0, 10, 8); // 50.00
        plant.work(QDate(2026, 11, 5), w3, 7777, g, 4, 150); // an auxiliary work: 600.00
        rebuildShiftMonth(admin, 11, 2026);
        rebuildWorkRows(admin, 11, 2026);
        startProgram();
    }
    int department(const QString& name, const QString& headPosition, const QString& head)
    {
        Department d{0, name, headPosition, head};
        for (const Department& kept : departments(as(As::Admin))) // the enterprise's list may hold it already
            if (kept.name == name) d.id = kept.id;
        const std::optional<QString> refused = saveDepartment(as(As::Admin), d);
        EXPECT_FALSE(refused) << refused->toStdString();
        return d.id;
    }
    qint64 worker(const QString& name, const QString& number, int dep, const QDate& hired, const QDate& dismissed)
    {
        WorkerStaff w;
        w.name = name;
        w.personnelNumber = number;
        w.departmentId = dep;
        w.position = QStringLiteral("Слесарь");
        w.hired = hired;
        w.dismissed = dismissed;
        const std::optional<QString> refused = saveWorker(as(As::Admin), w);
        EXPECT_FALSE(refused) << refused->toStdString();
        return w.id;
    }
    std::vector<T13Line> t13(int dep = kAllDepartments)
    {
        return readT13(as(As::Admin), desktop->dm().calendar, 11, 2026, QDate(2026, 12, 5), dep);
    }
    const T13Line& line(const std::vector<T13Line>& lines, const char* number)
    {
        for (const T13Line& l : lines)
            if (l.personnelNumber == QLatin1String(number)) return l;
        ADD_FAILURE() << "no line of " << number;
        return lines.front();
    }
    // Issues every form of the month as the administrator, numbers from `first` on.
    void issueAll(int first)
    {
        const std::vector<T13Line> lines = t13();
        std::vector<T13Form> forms = t13Forms(lines);
        markIssued(as(As::Admin), 2026, 11, lines, forms, QString::number(first), QDate(2026, 12, 1));
        for (const T13Form& f : forms)
            if (!f.issued) issueTimesheet(as(As::Admin), 2026, 11, f, lines);
    }

    int shop = 0, store = 0;
    qint64 w1 = 0, w2 = 0, w3 = 0, w4 = 0;
};

// The working days of November 2026 (the 3rd shortened, the 4th a holiday).
const std::vector<int> kWorkingDays = {2, 3, 5, 6, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27, 30};

TEST_F(MonthEndTest, TheT13ListsEveryoneEmployedPerDepartmentWithHoursOnTheirCalendarDay)
{
    const std::vector<T13Line> lines = t13();
    ASSERT_EQ(lines.size(), 4u) << "the worker with nothing entered is listed too";

    // Иванов: 2nd Я 8; 3rd 16:00–24:00 (6 day, 2 night) on the shortened day; 00:00–02:00 of it on the
    // holiday, all night (РВ 0, Н 2); the 11th's 8 hours on his sick leave printed, the 12th Б
    const T13Line& a = line(lines, "1001");
    EXPECT_EQ(a.department, QStringLiteral("Цех №1"));
    EXPECT_EQ(a.headName, QStringLiteral("Воронцов П. А."));
    int nn = 0;
    for (int d : kWorkingDays) nn += d != 2 && d != 3 && d != 11 && d != 12;
    EXPECT_EQ(nn, 16);
    QString expected = QStringLiteral(
        "1:В: 2:Я:8 3:Я/Н:6/2 4:РВ/Н:0/2 5:НН: 6:НН: 7:В: 8:В: 9:НН: 10:НН: 11:Я:8 12:Б: 13:НН: 14:В: 15:В: 16:НН: 17:НН: 18:НН: "
        "19:НН: 20:НН: 21:В: 22:В: 23:НН: 24:НН: 25:НН: 26:НН: 27:НН: 28:В: 29:В: 30:НН:");
    EXPECT_EQ(daysOf(a, 30), expected);
    EXPECT_EQ(a.monthDays, 4);
    EXPECT_EQ(a.monthMinutes, (8 + 8 + 2 + 8) * 60);
    EXPECT_EQ(a.kind(T13Kind::Day).days, 3);
    EXPECT_EQ(a.kind(T13Kind::Day).minutes, (8 + 6 + 8) * 60);
    EXPECT_EQ(a.kind(T13Kind::Night).days, 2);
    EXPECT_EQ(a.kind(T13Kind::Night).minutes, 4 * 60);
    EXPECT_EQ(a.kind(T13Kind::DayOff).days, 1) << "only the holiday's own hours";
    EXPECT_EQ(a.kind(T13Kind::DayOff).minutes, 2 * 60);
    EXPECT_EQ(a.kind(T13Kind::Overtime).minutes, 0);
    EXPECT_EQ(absencesOf(a), QStringLiteral("НН %1, Б 1").arg(nn));

    // Петров, hired on the 16th: nothing before it, never НН
    const T13Line& b = line(lines, "1002");
    EXPECT_EQ(daysOf(b, 30),
              QStringLiteral("16:Я:8 17:НН: 18:НН: 19:НН: 20:НН: 21:В: 22:В: 23:НН: 24:НН: 25:НН: 26:НН: 27:НН: 28:В: 29:В: 30:НН:"));
    EXPECT_EQ(absencesOf(b), QStringLiteral("НН 10"));

    // Сидоров, dismissed on the 10th: the 2nd's shift and the 5th's auxiliary work, nothing after the 10th
    const T13Line& c = line(lines, "2001");
    EXPECT_EQ(daysOf(c, 30), QStringLiteral("1:В: 2:Я:8 3:НН: 4:В: 5:Я:4 6:НН: 7:В: 8:В: 9:НН: 10:НН:"));
    EXPECT_EQ(c.monthMinutes, 12 * 60);
    EXPECT_EQ(absencesOf(c), QStringLiteral("НН 4"));

    // the namesake with nothing entered: every working day НН
    const T13Line& d = line(lines, "2002");
    EXPECT_EQ(d.name, a.name);
    EXPECT_EQ(d.monthDays, 0);
    EXPECT_EQ(absencesOf(d), QStringLiteral("НН %1").arg(kWorkingDays.size()));

    // a form per department, each with its head and its own workers
    const std::vector<T13Form> forms = t13Forms(lines);
    ASSERT_EQ(forms.size(), 2u);
    std::map<QString, std::pair<QString, size_t>> byName;
    for (const T13Form& f : forms) byName[f.department] = {f.headName, f.count};
    EXPECT_EQ(byName[QStringLiteral("Цех №1")], std::make_pair(QStringLiteral("Воронцов П. А."), size_t(2)));
    EXPECT_EQ(byName[QStringLiteral("Склад")], std::make_pair(QStringLiteral("Морозова Е. Г."), size_t(2)));
    // one department alone
    const std::vector<T13Line> shopOnly = t13(shop);
    ASSERT_EQ(shopOnly.size(), 2u);
    for (const T13Line& l : shopOnly) EXPECT_EQ(l.departmentId, shop);
}

TEST_F(MonthEndTest, WarningsNameTheWorkerAndTheDay)
{
    std::vector<std::tuple<QString, int, QString>> said;
    for (const T13Warning& w : t13Warnings(t13(), 11, 2026)) said.emplace_back(w.personnelNumber, w.day, w.text);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(std::get<0>(said[0]), QStringLiteral("1001"));
    EXPECT_EQ(std::get<1>(said[0]), 3);
    EXPECT_TRUE(std::get<2>(said[0]).contains(QStringLiteral("сокращённый"))) << std::get<2>(said[0]).toStdString();
    EXPECT_EQ(std::get<1>(said[1]), 4);
    EXPECT_TRUE(std::get<2>(said[1]).contains(QStringLiteral("за полночь"))) << std::get<2>(said[1]).toStdString();
    EXPECT_EQ(std::get<1>(said[2]), 11);
    EXPECT_TRUE(std::get<2>(said[2]).contains(QStringLiteral("«Б»"))) << std::get<2>(said[2]).toStdString();
}

TEST_F(MonthEndTest, PayLinesAreTheRecordsToTheKopeckAndTheFactorIsThePlants)
{
    auto read = [&](const PayCoefficient& k, int dep) {
        std::map<QString, std::pair<QString, QString>> out; // tab_no → total, net
        db::Query q(&as(As::Admin));
        q.setSql(paySheetStatement());
        setPayPeriod(q, QDate(2026, 11, 1), QDate(2026, 12, 1), k, dep);
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            if (!q.text(r, q.fieldIndex(QStringLiteral("tab_no"))).isEmpty())
                out[q.text(r, q.fieldIndex(QStringLiteral("tab_no")))] = {q.text(r, q.fieldIndex(QStringLiteral("total"))),
                                                                          q.text(r, q.fieldIndex(QStringLiteral("net")))};
        return out;
    };
    EXPECT_EQ(readPayCoefficient(as(As::Admin)).thousandths, 1200) << "1.2 until set";
    auto lines = read(PayCoefficient{}, -1);
    // 125 + 120 + 99.99; 100; 50 + 4 × 150; the net each line's own, to the kopeck
    EXPECT_EQ(lines[QStringLiteral("1001")], std::make_pair(QStringLiteral("344.99"), QStringLiteral("287.49")));
    EXPECT_EQ(lines[QStringLiteral("1002")], std::make_pair(QStringLiteral("100.00"), QStringLiteral("83.33")));
    EXPECT_EQ(lines[QStringLiteral("2001")], std::make_pair(QStringLiteral("650.00"), QStringLiteral("541.67")));
    EXPECT_FALSE(lines.count(QStringLiteral("2002"))) << "nothing earned";
    writePayCoefficient(as(As::Admin), PayCoefficient{1150});
    const PayCoefficient k = readPayCoefficient(as(As::Admin));
    EXPECT_EQ(k.thousandths, 1150);
    lines = read(k, store);
    ASSERT_EQ(lines.size(), 1u) << "the store's alone";
    EXPECT_EQ(lines[QStringLiteral("2001")].second, QStringLiteral("565.22"));
    EXPECT_EQ(netOf(0.03, PayCoefficient{}), 0.03);
    EXPECT_EQ(netOf(100.0, PayCoefficient{}), 83.33);
    EXPECT_FALSE(parsePayCoefficient(QStringLiteral("0,9")));
    EXPECT_EQ(parsePayCoefficient(QStringLiteral("1,15"))->thousandths, 1150);
}

// Issued time sheets: the primary ones, a corrective one that says what changed, the server's checks.
TEST_F(MonthEndTest, TimeSheetsIssuedAreKeptAndACorrectionSaysWhatChanged)
{
    issueAll(17);
    std::vector<IssuedTimesheet> issued = issuedOfMonth(as(As::Admin), 2026, 11);
    ASSERT_EQ(issued.size(), 2u);
    for (const IssuedTimesheet& t : issued) {
        EXPECT_EQ(t.correction, 0);
        EXPECT_TRUE(t.number == u"17" || t.number == u"18") << t.number.toStdString();
    }
    EXPECT_EQ(nextTimesheetNumber(as(As::Admin), 2026), QStringLiteral("19"));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.trail where table_name like '%issued_timesheet'")), 2);

    // the namesake's leave entered later: the store's form is now a corrective one
    Absence leave;
    leave.worker = w4;
    leave.kind = 9; // ОТ
    leave.from = QDate(2026, 11, 23);
    leave.to = QDate(2026, 11, 27);
    ASSERT_FALSE(saveAbsence(as(As::Admin), leave));
    const std::vector<T13Line> lines = t13();
    std::vector<T13Form> forms = t13Forms(lines);
    markIssued(as(As::Admin), 2026, 11, lines, forms, QStringLiteral("19"), QDate(2026, 12, 2));
    for (const T13Form& f : forms) {
        if (f.departmentId == shop) {
            EXPECT_TRUE(f.issued) << "nothing changed in the shop";
            continue;
        }
        EXPECT_FALSE(f.issued);
        EXPECT_EQ(f.correction, 1);
        EXPECT_TRUE(f.kindText().startsWith(QStringLiteral("Корректирующий № 1"))) << f.kindText().toStdString();
        ASSERT_EQ(f.changes.size(), 1) << f.changes.join(u'\n').toStdString();
        EXPECT_TRUE(f.changes[0].contains(QStringLiteral("2002"))) << f.changes[0].toStdString();
        EXPECT_TRUE(f.changes[0].contains(QStringLiteral("ОТ"))) << f.changes[0].toStdString();
        issueTimesheet(as(As::Admin), 2026, 11, f, lines);
    }
    EXPECT_EQ(lastIssued(as(As::Admin), 2026, 11, store)->correction, 1);

    // the server's checks: a number the year has used, figures that are not the timesheet's, a foreman
    const QString call = QStringLiteral("select * from accounts_dep.issue_timesheet(2026, 11, %1, '%2', date '2026-12-03', '%3'::jsonb)");
    const QString sameHours = QString::fromUtf8(issuedLines(lines, 0, lines.size()));
    auto refusedAs = [&](As role, const QString& sql) {
        try {
            as(role).exec(sql.toUtf8());
        } catch (const db::DbError& e) {
            return e.sqlState();
        }
        return QString();
    };
    EXPECT_EQ(refusedAs(As::Admin, call.arg(shop).arg(QStringLiteral("17"), sameHours)), QStringLiteral("23505"));
    EXPECT_EQ(refusedAs(As::Admin, call.arg(shop).arg(QStringLiteral("90"), QStringLiteral("[{\"w\": %1, \"minutes\": 60}]").arg(w1))),
              QStringLiteral("22023"))
        << "hours that are not the timesheet's";
    EXPECT_EQ(refusedAs(As::Foreman, call.arg(shop).arg(QStringLiteral("91"), sameHours)), QStringLiteral("42501"));
    EXPECT_EQ(refusedAs(As::Admin, QStringLiteral("delete from accounts_dep.issued_timesheet")), QStringLiteral("42501"));
    closeMonth(as(As::Admin), 2026, 11);
    EXPECT_EQ(refusedAs(As::Admin, call.arg(shop).arg(QStringLiteral("92"), sameHours)), QStringLiteral("P0001")) << "a closed month";
}

// The hand-over file: a row per worker and code, its sums the Т-13's and the pay sheet's, read back
// from the CSV; recorded with its checksum and in the trail; a month reopened asks for a corrective one.
TEST_F(MonthEndTest, TheHandOverFileHoldsEveryWorkersCodesAndIsRecorded)
{
    db::Connection& admin = as(As::Admin);
    const HandOverCodes codes;
    HandOver open = readHandOver(admin, desktop->dm().calendar, 11, 2026, codes, PayCoefficient{});
    EXPECT_FALSE(open.refusals.isEmpty()) << "an open month is not handed over";
    closeMonth(admin, 2026, 11);
    HandOver unissued = readHandOver(admin, desktop->dm().calendar, 11, 2026, codes, PayCoefficient{});
    ASSERT_FALSE(unissued.refusals.isEmpty());
    EXPECT_TRUE(unissued.refusals.join(u' ').contains(QStringLiteral("не выдан"))) << unissued.refusals.join(u' ').toStdString();
    reopenMonth(admin, 2026, 11);
    issueAll(1);
    closeMonth(admin, 2026, 11);

    const HandOver h = readHandOver(admin, desktop->dm().calendar, 11, 2026, codes, PayCoefficient{});
    ASSERT_TRUE(h.refusals.isEmpty()) << h.refusals.join(u'\n').toStdString();
    EXPECT_EQ(h.minutes, (26 + 8 + 12) * 60);
    EXPECT_EQ(h.kopecks, 34499 + 10000 + 65000);

    QString error;
    const std::optional<QByteArray> csv = handOverCsv(h, HandOverFormat::CsvUtf8, &error);
    ASSERT_TRUE(csv) << error.toStdString();
    ASSERT_TRUE(csv->startsWith("\xEF\xBB\xBF"));
    QStringList rows = QString::fromUtf8(csv->mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(rows.isEmpty());
    rows.removeFirst(); // the header
    // tab_no/code → "days;hours;amount", and each row's period, name and department
    std::map<QString, QString> got;
    for (const QString& r : rows) {
        const QStringList f = r.split(u';');
        ASSERT_EQ(f.size(), 8) << r.toStdString();
        EXPECT_EQ(f[0], QStringLiteral("11.2026"));
        got[f[1] + u'/' + f[4]] = QStringList{f[5], f[6], f[7]}.join(u';');
    }
    const std::map<QString, QString> expected = {
        {QStringLiteral("1001/Я"), QStringLiteral("3;22;")},
        {QStringLiteral("1001/Н"), QStringLiteral("2;4;")},
        {QStringLiteral("1001/РВ"), QStringLiteral("1;2;")},
        {QStringLiteral("1001/НН"), QStringLiteral("16;;")},
        {QStringLiteral("1001/Б"), QStringLiteral("1;;")},
        {QStringLiteral("1001/СДЕЛ"), QStringLiteral("3;26;344,99")},
        {QStringLiteral("1002/Я"), QStringLiteral("1;8;")},
        {QStringLiteral("1002/НН"), QStringLiteral("10;;")},
        {QStringLiteral("1002/СДЕЛ"), QStringLiteral("1;8;100,00")},
        {QStringLiteral("2001/Я"), QStringLiteral("2;12;")},
        {QStringLiteral("2001/НН"), QStringLiteral("4;;")},
        {QStringLiteral("2001/СДЕЛ"), QStringLiteral("1;8;50,00")},
        {QStringLiteral("2001/ХОЗ.ДН"), QStringLiteral("1;4;600,00")},
        {QStringLiteral("2002/НН"), QStringLiteral("20;;")},
    };
    EXPECT_EQ(got, expected);
    // Windows-1251 holds these names
    const std::optional<QByteArray> cp = handOverCsv(h, HandOverFormat::Csv1251, &error);
    ASSERT_TRUE(cp) << error.toStdString();
    EXPECT_FALSE(cp->startsWith("\xEF\xBB\xBF"));

    // recorded with its checksum, in the trail; only by the administrator
    const HandOverRecord first = recordHandOver(admin, h, QStringLiteral("Передача 2026-11.csv"), HandOverFormat::CsvUtf8, *csv);
    EXPECT_EQ(first.kind, QStringLiteral("primary"));
    EXPECT_EQ(scalarText(QStringLiteral("select checksum from accounts_dep.payroll_handover where id = %1").arg(first.id)),
              sha256Hex(*csv));
    EXPECT_EQ(scalarText(QStringLiteral("select amount from accounts_dep.payroll_handover where id = %1").arg(first.id)),
              QStringLiteral("1094.99"));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.trail where table_name like '%payroll_handover'")), 1);
    EXPECT_THROW(recordHandOver(as(As::Analyst), h, QStringLiteral("x.csv"), HandOverFormat::CsvUtf8, *csv), db::DbError);
    EXPECT_EQ(recordHandOver(admin, h, QStringLiteral("again.csv"), HandOverFormat::CsvUtf8, *csv).kind, QStringLiteral("repeat"));

    // reopened after the hand-over: a corrective one is asked for, and so recorded
    reopenMonth(admin, 2026, 11);
    EXPECT_THROW(recordHandOver(admin, h, QStringLiteral("open.csv"), HandOverFormat::CsvUtf8, *csv), db::DbError) << "an open month";
    closeMonth(admin, 2026, 11);
    const HandOver again = readHandOver(admin, desktop->dm().calendar, 11, 2026, codes, PayCoefficient{});
    EXPECT_TRUE(again.reopenedSince);
    const HandOverRecord corrective =
        recordHandOver(admin, again, QStringLiteral("Передача 2026-11 корр.csv"), HandOverFormat::CsvUtf8, *csv);
    EXPECT_EQ(corrective.kind, QStringLiteral("corrective"));
    EXPECT_EQ(corrective.correction, 1);
}

// As the clerk does it: "Табель → Табель Т-13", "Выдать" past the questions and the warnings; the month
// closed; "Табель → Передача в расчёт", "Записать файл" in CSV.
TEST_F(MonthEndTest, ThroughTheWindowsTheT13IsIssuedAndTheMonthHandedOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
    rec.answers = {ui::Answer::No, ui::Answer::Yes}; // the days without hours coded НН; issue them
    int warned = 0;
    QString firstWarned;
    desktop->window<WorkWindow>()->datePicker->setDate(QDate(2026, 11, 20));
    inside([&](QDialog*) {
        T13Window* t13 = desktop->window<T13Window>();
        t13->numberEdit->setText(QStringLiteral("41"));
        inside([&](QDialog* d) {
            T13WarningsDialog* w = desktop->window<T13WarningsDialog>();
            EXPECT_EQ(d, w);
            warned = w->warningsTable->rowCount();
            for (int c = 0; c < w->warningsTable->columnCount(); ++c)
                if (w->warningsTable->item(0, c)) firstWarned += w->warningsTable->item(0, c)->text() + u'|';
            QTest::mouseClick(w->keepButton, Qt::LeftButton); // "Оставить как есть"
        });
        inside([&](QDialog*) {}); // the forms as issued, in the preview
        QTest::mouseClick(t13->issueButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->t13Action->trigger();
    EXPECT_EQ(warned, 3);
    EXPECT_TRUE(firstWarned.contains(QStringLiteral("1001"))) << firstWarned.toStdString();
    ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[1].text.startsWith(QStringLiteral("Выдать табель Т-13 за ноябрь 2026 г.?"))) << rec.shown[1].text.toStdString();
    const std::vector<IssuedTimesheet> issued = issuedOfMonth(as(As::Admin), 2026, 11);
    ASSERT_EQ(issued.size(), 2u);
    EXPECT_EQ(issued[0].issuedBy.isEmpty(), false);

    closeMonth(as(As::Admin), 2026, 11);
    rec.shown.clear();
    QString state;
    int made = 0;
    QString file;
    inside([&](QDialog*) {
        HandOverWindow* w = desktop->window<HandOverWindow>();
        EXPECT_EQ(w->month(), QDate::currentDate().addMonths(-1).month());
        w->monthBox->setCurrentIndex(10);
        w->yearBox->setCurrentIndex(w->yearBox->findText(QStringLiteral("2026")));
        w->monthChosen();
        state = w->stateLabel->text();
        w->formatBox->setCurrentIndex(int(HandOverFormat::CsvUtf8));
        QTest::mouseClick(w->writeButton, Qt::LeftButton);
        made = w->madeTable->rowCount();
        file = w->lastFile();
    });
    desktop->window<WorkWindow>()->handOverAction->trigger();
    qunsetenv("ORBIS_EXPORT_DIR");
    EXPECT_TRUE(state.startsWith(QStringLiteral("Месяц закрыт, табели Т-13 выданы"))) << state.toStdString();
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("(первичная)"))) << rec.shown[0].text.toStdString();
    EXPECT_EQ(made, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(scalarText(QStringLiteral("select checksum from accounts_dep.payroll_handover")),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

// The absences window counts a leave's days in the month as the Т-13 does: a public holiday inside an
// annual leave is no day of it.
TEST_F(MonthEndTest, TheAbsencesWindowCountsALeaveAsTheT13Does)
{
    Absence leave;
    leave.worker = w4;
    leave.kind = 9; // ОТ, Monday 2nd to Sunday 8th, the 4th a holiday
    leave.from = QDate(2026, 11, 2);
    leave.to = QDate(2026, 11, 8);
    ASSERT_FALSE(saveAbsence(as(As::Admin), leave));
    EXPECT_EQ(absenceDaysInMonth(leave, 11, 2026, desktop->dm().calendar), 6);
    EXPECT_EQ(absencesOf(line(t13(), "2002")), QStringLiteral("ОТ 6, НН 16"));
}

// The card's staff data: the personnel number is the worker's own and required; the dates in order;
// a date in a closed month refused by the server.
TEST_F(MonthEndTest, TheWorkerCardsStaffDataIsChecked)
{
    db::Connection& admin = as(As::Admin);
    WorkerStaff w = workerStaff(admin, w2);
    EXPECT_EQ(w.personnelNumber, QStringLiteral("1002"));
    EXPECT_EQ(w.departmentId, shop);
    EXPECT_EQ(w.hired, QDate(2026, 11, 16));
    EXPECT_EQ(scalarText(QStringLiteral("select s_staffpos_hl from accounts_dep.person where id = %1").arg(w2)), QStringLiteral("Цех №1"));
    WorkerStaff copy = w;
    copy.id = 0;
    EXPECT_EQ(saveWorker(admin, copy).value_or(QString()).toStdString(), "Табельный номер 1002 уже у работника Петров П. П.");
    copy.personnelNumber = QString();
    EXPECT_EQ(saveWorker(admin, copy).value_or(QString()), QStringLiteral("Табельный номер нужно заполнить!"));
    w.dismissed = QDate(2026, 11, 1);
    EXPECT_TRUE(saveWorker(admin, w).value_or(QString()).startsWith(QStringLiteral("Дата увольнения")));
    closeMonth(admin, 2026, 11);
    w.dismissed = QDate(2026, 11, 20);
    EXPECT_TRUE(saveWorker(admin, w)) << "a dismissal in a closed month";
    w.dismissed = QDate();
    w.position = QStringLiteral("Токарь");
    EXPECT_FALSE(saveWorker(admin, w)) << "the rest of the card is not the closed month's";
    std::optional<QString> refused = deleteDepartment(admin, shop);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QStringLiteral("2"))) << refused->toStdString();
}

} // namespace
} // namespace testing_support
