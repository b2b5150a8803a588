// The time sheet Т-13 of a month worked out by hand (November 2026, the plant's default shift clock):
// a worker in shifts 1, 2, 3 and overtime, with an evening shift running past midnight, a night shift
// on a holiday, work on a Saturday, day and night hourly works, a sick leave, an annual leave and
// working days left without hours; two namesakes, one of them away the whole month. The codes and
// hours of every day, the halves and the month, the pay and absence columns, the printed form and
// the workbook read back; the settings kept for every workstation; a month out of step with its
// records; the question about working days without hours.
#include "core/Absences.h"
#include "core/DataModule.h"
#include "core/HourlyWorkRows.h"
#include "core/ShiftRows.h"
#include "platform/db/Format.h"
#include "platform/report/Report.h"
#include "platform/sheet/Desktop.h"
#include "support/ProgramTest.h"
#include "timesheets/T13Text.h"
#include "support/XlsxReader.h"
#include "timesheets/AbsencesWindow.h"
#include "core/T13.h"
#include "timesheets/T13Layout.h"
#include "timesheets/T13Window.h"
#include "timesheets/TimesheetCheckWindow.h"

#include <QTemporaryDir>
#include <map>
#include <set>

using namespace app;

namespace testing_support {
namespace {

// The codes of a day from its hours by the clock: shifts 1–3, overtime, day and night works. Each
// shift's hours lie on the calendar day they fall on: what runs past midnight is the next day's,
// coded by that day (here a working day after the day tried).
TEST(T13Codes, ADaysCodesFromItsHoursByTheClock)
{
    ShiftClock nightShift = ShiftClock::defaults();
    nightShift.of(3) = {22 * 60, 6 * 60}; // a plant whose third shift runs 22:00–06:00
    nightShift.of(4) = {18 * 60, 24 * 60}; // and whose overtime has a clock
    struct Case {
        const char* what;
        T13DayHours h;
        bool dayOff;
        const ShiftClock* clock;
        const char* codes;
        const char* hours;
        const char* nextCodes; // the working day after it
        const char* nextHours;
    };
    const ShiftClock plain = ShiftClock::defaults();
    const Case cases[] = {
        {"shift 1", {{8, 0, 0, 0}, 0, 0}, false, &plain, "Я", "8", "", ""},
        {"shift 2 to midnight", {{0, 8, 0, 0}, 0, 0}, false, &plain, "Я/Н", "6/2", "", ""},
        {"shift 2 past midnight", {{0, 10, 0, 0}, 0, 0}, false, &plain, "Я/Н", "6/2", "Н", "2"},
        {"shift 3 from midnight", {{0, 0, 8, 0}, 0, 0}, false, &plain, "Я/Н", "2/6", "", ""},
        {"shift 3 22:00–06:00", {{0, 0, 8, 0}, 0, 0}, false, &nightShift, "Н", "2", "Н", "6"},
        {"overtime without a clock", {{8, 0, 0, 2}, 0, 0}, false, &plain, "Я/С", "8/2", "", ""},
        {"overtime 18:00–24:00", {{0, 0, 0, 6}, 0, 0}, false, &nightShift, "Н/С", "2/4", "", ""},
        {"night hourly work", {{8, 0, 0, 0}, 0, 4}, false, &plain, "Я/Н", "8/4", "", ""},
        {"day hourly work", {{0, 0, 0, 0}, 8, 0}, false, &plain, "Я", "8", "", ""},
        {"night shift on a holiday", {{0, 0, 8, 0}, 0, 0}, true, &plain, "РВ/Н", "2/6", "", ""},
        {"22:00–06:00 from a holiday: only its own hours are РВ", {{0, 0, 8, 0}, 0, 0}, true, &nightShift, "РВ/Н", "0/2", "Н", "6"},
        {"day work on a day off", {{6, 0, 0, 3}, 0, 0}, true, &plain, "РВ", "9", "", ""},
        {"a day off without hours", {}, true, &plain, "В", "", "", ""},
        {"a working day without hours", {}, false, &plain, "", "", "", ""},
    };
    for (const Case& c : cases) {
        T13MonthCells cells{};
        cells[1] = c.h;
        const auto parts = layMonth(cells, *c.clock, 30);
        const T13Day d = t13Day(parts[1], c.dayOff);
        EXPECT_EQ(d.codes, QString::fromUtf8(c.codes)) << c.what;
        EXPECT_EQ(d.hours, QString::fromUtf8(c.hours)) << c.what;
        const T13Day next = t13Day(parts[2], false);
        EXPECT_EQ(next.codes, QString::fromUtf8(c.nextCodes)) << c.what << ", the day after";
        EXPECT_EQ(next.hours, QString::fromUtf8(c.nextHours)) << c.what << ", the day after";
        EXPECT_EQ(parts[2].fromDayBefore, parts[2].total()) << c.what;
    }
    // the last day of the month before brings its hours after midnight, a shift past the month's end
    // leaves them to the next month
    T13MonthCells edge{};
    edge[0].shifts[1] = 10; // 16:00–02:00 on the last day before the month
    edge[30].shifts[1] = 10; // and on the month's last day
    const auto parts = layMonth(edge, plain, 30);
    EXPECT_EQ(parts[1].night, 120);
    EXPECT_EQ(parts[1].fromDayBefore, 120);
    EXPECT_EQ(parts[30].total(), 8 * 60);
    EXPECT_EQ(nightMinutes(23 * 60, 8 * 60), 7 * 60) << "23:00–07:00";
    EXPECT_EQ(nightMinutes(21 * 60 + 30, 60), 30) << "21:30–22:30";
    EXPECT_EQ(t13Hours(450), QStringLiteral("7") + QString(db::systemDecimalPoint()) + QStringLiteral("5"));
}

class T13Test : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
        const qint64 g = plant.group(QStringLiteral("Корпуса"));
        const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), g), plant.kind(QStringLiteral("Сборка")), 0, {10});
        a = plant.worker(QStringLiteral("Антонов А. А."), QStringLiteral("Цех №1"), QStringLiteral("Слесарь-сборщик"));
        b = plant.worker(QStringLiteral("Борисов Б. Б."));
        b2 = plant.worker(QStringLiteral("Борисов Б. Б.")); // a namesake, away the whole month
        // November 2026: 4th a holiday (Wednesday), 3rd the shortened day before it, 7th a Saturday;
        // the clock as shipped: shift 1 08:00–16:00, shift 2 16:00–24:00, shift 3 00:00–08:00
        plant.record(QDate(2026, 11, 2), 1, a, op, 10, 0, 10, 8); // Я 8
        plant.record(QDate(2026, 11, 2), 4, a, op, 2, 0, 15, 2); // and С 2: "Я/С" "8/2"
        plant.record(QDate(2026, 11, 3), 3, a, op, 5, 0, 12, 7); // 00:00–07:00: "Я/Н" "1/6"
        plant.record(QDate(2026, 11, 4), 3, a, op, 5, 0, 20, 8); // the holiday, 00:00–08:00: "РВ/Н" "2/6"
        plant.record(QDate(2026, 11, 7), 4, a, op, 3, 0, 30, 4); // the Saturday: РВ 4
        plant.record(QDate(2026, 11, 9), 2, a, op, 9, 0, 10, 6); // 16:00–02:00, past midnight: the 9th
        plant.record(QDate(2026, 11, 9), 2, a, op, 4, 0, 10, 4); // "Я/Н" "6/2", the 10th "Н" "2"
        plant.work(QDate(2026, 11, 16), a, 7777, g, 8, 150); // a day work: Я 8
        plant.record(QDate(2026, 11, 17), 1, a, op, 9, 0, 10, 8); // Я 8 and a night work of 4: "Я/Н" "8/4"
        plant.work(QDate(2026, 11, 17), a, 7777, g, 4, 180, true);
        plant.record(QDate(2026, 11, 30), 2, b, op, 1, 0, 10, 5); // shift 2 before 22:00: Я 5
        rebuildShiftMonth(as(As::Admin), 11, 2026);
        rebuildWorkRows(as(As::Admin), 11, 2026);
        absence(a, 19, QDate(2026, 11, 11), QDate(2026, 11, 13)); // Б, Wednesday to Friday
        absence(a, 9, QDate(2026, 11, 23), QDate(2026, 11, 29)); // ОТ, Monday to Sunday
        absence(b2, 15, QDate(2026, 10, 1), QDate(2027, 3, 31)); // ОЖ
        startProgram();
    }
    void TearDown() override
    {
        qunsetenv("ORBIS_EXPORT_DIR");
        ProgramTest::TearDown();
    }
    void absence(qint64 worker, int kind, const QDate& from, const QDate& to)
    {
        Absence x;
        x.worker = worker;
        x.kind = kind;
        x.from = from;
        x.to = to;
        const std::optional<QString> refused = saveAbsence(as(As::Admin), x);
        ASSERT_FALSE(refused) << refused->toStdString();
    }
    T13Window* form() { return desktop->window<T13Window>(); }
    // "Табель → Табель Т-13" on November 2026, `inWindow` inside the shown window.
    void open(const std::function<void()>& inWindow)
    {
        desktop->window<WorkWindow>()->datePicker->setDate(QDate(2026, 11, 20));
        inside([&](QDialog*) { inWindow(); });
        desktop->window<WorkWindow>()->t13Action->trigger();
    }
    // The plant's pay codes and OKPO as the clerk types them.
    void typeSettings()
    {
        form()->organisationEdit->setText(QStringLiteral("ООО «Завод»"));
        form()->okpoEdit->setText(QStringLiteral("12345678"));
        form()->dayCodeEdit->setText(QStringLiteral("2000"));
        form()->dayAccountEdit->setText(QStringLiteral("20"));
        form()->nightCodeEdit->setText(QStringLiteral("2020"));
        form()->nightAccountEdit->setText(QStringLiteral("20"));
        form()->overtimeCodeEdit->setText(QStringLiteral("2030"));
        form()->dayOffCodeEdit->setText(QStringLiteral("2040"));
        form()->dayOffAccountEdit->setText(QStringLiteral("20.01"));
    }

    qint64 a = 0, b = 0, b2 = 0;
    QTemporaryDir dir;
    QStringList opened;
    sheet::OpenerHook opener{[this](const QString& path) {
        opened << path;
        return true;
    }};
};

// Each day as "d:codes:hours" where it has any, one text for the whole month.
TEST_F(T13Test, EveryDayHalfAndMonthAsWorkedOutByHand)
{
    const std::vector<T13Line> lines = readT13(as(As::Admin), desktop->dm().calendar, 11, 2026);
    ASSERT_EQ(lines.size(), 3u) << "the namesake away the whole month is listed too";
    const T13Line& l = lines[0];
    EXPECT_EQ(l.name, QStringLiteral("Антонов А. А."));
    EXPECT_EQ(l.position, QStringLiteral("Слесарь-сборщик"));
    EXPECT_EQ(l.personnelNumber, QString::number(a));
    // the days off of November 2026: 1, 4 (holiday), 7, 8, 14, 15, 21, 22, 28, 29
    EXPECT_EQ(daysOf(l), QStringLiteral("1:В: 2:Я/С:8/2 3:Я/Н:1/6 4:РВ/Н:2/6 5:НН: 6:НН: 7:РВ:4 8:В: 9:Я/Н:6/2 10:Н:2 11:Б: 12:Б: 13:Б: "
                                        "14:В: 15:В: 16:Я:8 17:Я/Н:8/4 18:НН: 19:НН: 20:НН: 21:В: 22:В: 23:ОТ: 24:ОТ: 25:ОТ: 26:ОТ: "
                                        "27:ОТ: 28:ОТ: 29:ОТ: 30:НН: 31:X:X"));
    EXPECT_EQ(l.halfDays[0], 6);
    EXPECT_EQ(l.halfMinutes[0], 39 * 60); // 10 + 7 + 8 + 4 + 10
    EXPECT_EQ(l.halfDays[1], 2);
    EXPECT_EQ(l.halfMinutes[1], 20 * 60); // 8 + 12
    EXPECT_EQ(l.monthDays, 8);
    EXPECT_EQ(l.monthMinutes, 59 * 60);
    struct {
        T13Kind kind;
        int days, hours;
    } kinds[] = {
        {T13Kind::Day, 5, 31}, // 8 + 1 + 6 + 8 + 8
        {T13Kind::Night, 5, 20}, // 6 + 6 + 2 + 2 + 4, the holiday's too
        {T13Kind::Overtime, 1, 2}, // the Saturday's overtime is work on a day off
        {T13Kind::DayOff, 2, 12}, // the holiday's 8 and the Saturday's 4
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(l.kind(k.kind).days, k.days) << t13KindCode(k.kind).toStdString();
        EXPECT_EQ(l.kind(k.kind).minutes, k.hours * 60) << t13KindCode(k.kind).toStdString();
    }
    EXPECT_EQ(absencesOf(l), QStringLiteral("НН 6, Б 3, ОТ 7"));
    EXPECT_EQ(l.missingDays, (std::vector<int>{5, 6, 18, 19, 20, 30}));

    EXPECT_EQ(lines[1].worker, b);
    EXPECT_TRUE(daysOf(lines[1]).endsWith(QStringLiteral(" 29:В: 30:Я:5 31:X:X"))) << daysOf(lines[1]).toStdString();
    EXPECT_EQ(absencesOf(lines[1]), QStringLiteral("НН 19"));
    EXPECT_EQ(lines[2].worker, b2);
    EXPECT_EQ(lines[2].monthDays, 0);
    EXPECT_EQ(absencesOf(lines[2]), QStringLiteral("ОЖ 30")) << "childcare leave counts its holiday too";
    EXPECT_TRUE(lines[2].missingDays.empty());

    // an annual leave over a public holiday: the holiday is no day of it
    absence(b, 9, QDate(2026, 11, 2), QDate(2026, 11, 6));
    const T13Line withLeave = readT13(as(As::Admin), desktop->dm().calendar, 11, 2026)[1];
    EXPECT_TRUE(daysOf(withLeave).startsWith(QStringLiteral("1:В: 2:ОТ: 3:ОТ: 4:В: 5:ОТ: 6:ОТ: 7:В:"))) << daysOf(withLeave).toStdString();
    EXPECT_EQ(absencesOf(withLeave), QStringLiteral("ОТ 4, НН 15"));
    // a day still before today is not yet missing
    EXPECT_EQ(readT13(as(As::Admin), desktop->dm().calendar, 11, 2026, QDate(2026, 11, 18))[0].missingDays, (std::vector<int>{5, 6, 18}));
}

TEST_F(T13Test, TheFormPrintsAndTheWorkbookHoldsTheSameAndTheSettingsAreKeptForEveryone)
{
    QString norm, status;
    const report::Document* doc = nullptr;
    rec.answers = {ui::Answer::No, ui::Answer::No}; // the working days without hours: coded НН
    open([&] {
        norm = form()->normLabel->text();
        typeSettings();
        form()->numberEdit->setText(QStringLiteral("17"));
        form()->datePicker->setDate(QDate(2026, 12, 1));
        inside([&](QDialog* preview) {
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("Табель Т-13 за Ноябрь 2026 г."));
            doc = &form()->report.document();
        });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton); // "Просмотр"
        status = form()->summaryLabel->text();
        QTest::mouseClick(form()->exportButton, Qt::LeftButton); // "Excel"
    });
    ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].text,
              QStringLiteral("Рабочие дни без часов и без неявки: Антонов А. А. — 5, 6, 18, 19, 20, 30; "
                             "Борисов Б. Б. — 2, 3, 5, 6, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27.\n"
                             "Внести неявки сейчас? «Нет» — отметить эти дни кодом НН (неявка по невыясненным причинам)."));
    EXPECT_EQ(norm, QStringLiteral("Норма: 20 дн., 159 ч"));
    EXPECT_EQ(status, QStringLiteral("Работников: 3, отработано часов за месяц: 64."));

    // the printed form: its head, the first worker's four rows, the pay and absence columns
    ASSERT_TRUE(doc);
    // a form per department: the shop's (Антонов) and the one of the workers of no department
    ASSERT_EQ(doc->pageCount(), 2);
    const report::Page& page = doc->pages[0];
    for (const char* t :
         {"ООО «Завод»", "Цех №1", "12345678", "17", "01.12.2026", "01.11.2026", "30.11.2026", "0301008", "ТАБЕЛЬ", "Антонов А. А.",
          "Слесарь-сборщик", "Я/С", "8/2", "РВ/Н", "2/6", "ОТ", "Ответственное лицо", "Работник кадровой службы"})
        EXPECT_TRUE(page.find(QString::fromUtf8(t))) << t;
    for (const char* t : {"18", "Борисов Б. Б.", "ОЖ", "Ответственное лицо"}) EXPECT_TRUE(doc->pages[1].find(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(doc->pages[1].find(QStringLiteral("Антонов А. А.")));
    for (const char* t : {"2000", "2020", "2030", "2040", "5 (31)", "5 (20)", "1 (2)", "2 (12)", "20.01"})
        EXPECT_TRUE(page.find(QString::fromUtf8(t))) << "column 7–9: " << t;
    EXPECT_EQ(page.findAll(QStringLiteral("59")).size(), 1u) << "the month's hours";
    EXPECT_EQ(page.findAll(QStringLiteral("X")).size(), 1u * 4 + 1)
        << "the 16th column of the first half and the 31st, both rows, and the head's";

    // the workbook, cell by cell
    ASSERT_EQ(opened.size(), 1);
    const XlsxReader x(opened.last());
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    auto text = [&](int col, int row) {
        const XlsxCell* c = x.cell(1, col, row);
        return c ? c->text : QString();
    };
    using namespace t13col;
    const int r = t13WorkbookRow(0) + 1; // the first worker's four rows
    EXPECT_EQ(text(Name, r), QStringLiteral("Антонов А. А.\nСлесарь-сборщик"));
    EXPECT_EQ(text(PersonnelNo, r), QString::number(a));
    const struct {
        int day, row;
        const char* value;
    } cells[] = {
        {1, 0, "В"},    {1, 1, ""},     {2, 0, "Я/С"}, {2, 1, "8/2"}, {3, 0, "Я/Н"}, {3, 1, "1/6"}, {4, 0, "РВ/Н"}, {4, 1, "2/6"},
        {5, 0, "НН"},   {9, 0, "Я/Н"},  {9, 1, "6/2"}, {10, 0, "Н"},  {10, 1, "2"},  {11, 0, "Б"},  {16, 2, "Я"},   {16, 3, "8"},
        {17, 2, "Я/Н"}, {17, 3, "8/4"}, {23, 2, "ОТ"}, {29, 2, "ОТ"}, {30, 2, "НН"}, {31, 2, "X"},  {31, 3, "X"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(text(t13WorkbookDayColumn(c.day), r + c.row), QString::fromUtf8(c.value)) << c.day << '/' << c.row;
    EXPECT_EQ(text(FirstDay + 15, r), QStringLiteral("X"));
    const struct {
        int col, row;
        double value;
    } numbers[] = {
        {Half, 0, 6},   {Half, 1, 39},       {Half, 2, 2},        {Half, 3, 20},       {Month, 0, 8},
        {Month, 2, 59}, {AbsenceDays, 0, 6}, {AbsenceDays, 1, 3}, {AbsenceDays, 2, 7},
    };
    for (const auto& n : numbers) {
        const XlsxCell* c = x.cell(1, n.col, r + n.row);
        ASSERT_TRUE(c) << n.col << '/' << n.row;
        EXPECT_TRUE(c->isNumber) << n.col << '/' << n.row;
        EXPECT_EQ(c->number, n.value) << n.col << '/' << n.row;
    }
    const struct {
        int row;
        const char* code;
        const char* account;
        const char* daysHours;
    } pay[] = {
        {0, "2000", "20", "5 (31)"},
        {1, "2020", "20", "5 (20)"},
        {2, "2030", "", "1 (2)"},
        {3, "2040", "20.01", "2 (12)"},
    };
    for (const auto& p : pay) {
        EXPECT_EQ(text(PayCode, r + p.row), QString::fromUtf8(p.code)) << p.row;
        EXPECT_EQ(text(PayAccount, r + p.row), QString::fromUtf8(p.account)) << p.row;
        EXPECT_EQ(text(PayHours, r + p.row), QString::fromUtf8(p.daysHours)) << p.row;
    }
    EXPECT_EQ(text(AbsenceCode, r), QStringLiteral("НН"));
    EXPECT_EQ(text(AbsenceCode, r + 1), QStringLiteral("Б"));
    EXPECT_EQ(text(AbsenceCode, r + 2), QStringLiteral("ОТ"));
    const XlsxCell* away = x.cell(2, AbsenceCode, t13WorkbookRow(1) + 1); // the second form's sheet
    ASSERT_TRUE(away);
    EXPECT_EQ(away->text, QStringLiteral("ОЖ"));
    EXPECT_TRUE(x.mergedRanges(1).contains(QStringLiteral("A%1:A%2").arg(r).arg(r + 3))) << "the number spans the worker's four rows";
    for (const char* t : {"ООО «Завод»", "0301008", "12345678", "01.11.2026", "30.11.2026"}) {
        bool found = false;
        for (int row = 1; row <= 12 && !found; ++row)
            for (int col = 1; col <= AbsenceDays2 && !found; ++col) found = text(col, row) == QString::fromUtf8(t);
        EXPECT_TRUE(found) << t;
    }
    EXPECT_EQ(x.print(1).repeatedRows, QStringLiteral("$13:$16")) << "the column heads on every printed page";
    EXPECT_EQ(x.print(1).footer, QStringLiteral("&R&P")) << "the page numbers";

    // the settings are the plant's: another workstation reads them
    const T13Header kept = readT13Settings(as(As::Admin));
    EXPECT_EQ(kept.organisation, QStringLiteral("ООО «Завод»"));
    EXPECT_EQ(kept.okpo, QStringLiteral("12345678"));
    EXPECT_EQ(kept.pay[size_t(T13Kind::Night)].code, QStringLiteral("2020"));
    EXPECT_EQ(kept.pay[size_t(T13Kind::DayOff)].account, QStringLiteral("20.01"));
}

// Until the plant sets its pay codes, columns 7–9 stay empty: never the time codes.
TEST_F(T13Test, ThePayColumnsStayEmptyUntilThePlantSetsItsCodes)
{
    T13Header h;
    const std::vector<T13Line> lines = readT13(as(As::Admin), desktop->dm().calendar, 11, 2026);
    EXPECT_TRUE(t13PayRows(lines[0], h).empty());
    h.pay[size_t(T13Kind::Overtime)] = {QStringLiteral("2030"), QString()};
    const std::vector<T13PayRow> rows = t13PayRows(lines[0], h);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, QStringLiteral("2030"));
    EXPECT_EQ(rows[0].daysHours, QStringLiteral("1 (2)"));
}

// A month of long names: each wraps whole in its cell, a worker's four rows never split between
// pages, and the workbook breaks its pages between workers.
TEST_F(T13Test, LongNamesWrapAndAWorkersRowsStayOnOnePage)
{
    const qint64 op = plant.operation(plant.item(QStringLiteral("КС-13"), plant.group(QStringLiteral("Рамы"))),
                                      plant.kind(QStringLiteral("Сварка")), 0, {10});
    const QString longName = QStringLiteral("Константинопольский Александр Михайлович");
    for (int i = 0; i < 30; ++i) {
        const qint64 w =
            plant.worker(longName + QStringLiteral(" %1").arg(i + 10), QString(), QStringLiteral("Электросварщик ручной сварки 5 разряда"));
        plant.record(QDate(2026, 11, 2), 1, w, op, 1, 0, 10, 8);
    }
    rebuildShiftMonth(as(As::Admin), 11, 2026);
    rec.answers = {ui::Answer::No, ui::Answer::No};
    const report::Document* doc = nullptr;
    open([&] {
        inside([&](QDialog*) { doc = &form()->report.document(); });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton);
        QTest::mouseClick(form()->exportButton, Qt::LeftButton);
    });
    ASSERT_TRUE(doc);
    ASSERT_GT(doc->pageCount(), 2);
    int names = 0;
    for (const report::Page& page : doc->pages) {
        for (const report::PlacedItem& it : page.items) {
            if (!it.text.startsWith(QStringLiteral("Константинопольский")) && !it.text.startsWith(QStringLiteral("Александр"))) continue;
            ++names;
            EXPECT_LE(report::textWidth(it.text, it.font), it.rect.width() - 1 + 1e-6) << it.text.toStdString() << " fits its cell";
            for (const QString& word : it.text.split(u' '))
                EXPECT_TRUE(longName.contains(word) || word.toInt() >= 10) << word.toStdString();
        }
        if (&page != &doc->pages.front())
            EXPECT_TRUE(page.find(QStringLiteral("Отметки о явках и неявках на работу по числам месяца"))) << "heads again";
    }
    EXPECT_GE(names, 2 * 30) << "each long name on two lines at least";
    // a worker's band is placed whole: his name, position and day cells on one page (the column heads
    // repeated at a page's top are laid out on its first row, and carry it)
    std::map<int, std::set<size_t>> pagesOfRecord;
    auto ofBand = [](const QString& t) {
        return t.startsWith(QStringLiteral("Константинопольский")) || t.startsWith(QStringLiteral("Электросварщик")) || t == u"разряда"
               || t == u"НН" || t == u"Я" || t == u"ОЖ";
    };
    for (size_t p = 0; p < doc->pages.size(); ++p)
        for (const report::PlacedItem& it : doc->pages[p].items)
            if (it.record >= 0 && ofBand(it.text)) pagesOfRecord[it.record].insert(p);
    EXPECT_EQ(pagesOfRecord.size(), 33u);
    for (const auto& [record, pages] : pagesOfRecord) EXPECT_EQ(pages.size(), 1u) << "worker " << record;


    ASSERT_EQ(opened.size(), 1);
    const XlsxReader x(opened.last());
    ASSERT_TRUE(x.ok());
    const std::vector<int>& starts = x.print(2).pageStarts; // the form of the workers of no department
    ASSERT_FALSE(starts.empty());
    for (int row : starts) EXPECT_EQ((row - 1 - t13WorkbookRow(0)) % 4, 0) << "a page begins with a worker's first row: " << row;
    EXPECT_TRUE(x.print(2).landscape);
    EXPECT_TRUE(x.print(2).fitToPage) << "one page wide, fitted by the spreadsheet";
    EXPECT_EQ(x.print(2).pagesWide, 1);
    EXPECT_EQ(x.print(2).pagesTall, 0);
}

TEST_F(T13Test, AMonthOutOfStepWithItsRecordsIsOfferedTheCheckFirst)
{
    // a cell changed behind the program's back: the rows say 9 where the records say 8
    exec(QStringLiteral("update accounts_dep.h_tabel set d16 = 9 where w_id = %1 and smena = 0 and i_night = 0").arg(a));
    rec.answers = {ui::Answer::No, ui::Answer::No, ui::Answer::Yes};
    QString printed;
    QDialog* second = nullptr;
    open([&] {
        inside([&](QDialog*) { printed = form()->lines()[0].days[15].hours; });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton); // "No": the rows as they are; "No": НН
        inside([&](QDialog* d) { second = d; });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton); // "Yes": the check opens instead
    });
    ASSERT_EQ(rec.shown.size(), 3u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Табель за Ноябрь 2026 г. расходится с записями: 1 клет.")))
        << rec.shown[0].text.toStdString();
    EXPECT_EQ(printed, QStringLiteral("9")) << "what the rows say";
    EXPECT_EQ(second, desktop->window<TimesheetCheckWindow>());
}

// "Yes" to the days without hours opens the absences on the month; what the clerk enters there the
// form then codes.
TEST_F(T13Test, TheDaysWithoutHoursLeadToTheAbsencesAndWhatIsEnteredIsCoded)
{
    rec.answers = {ui::Answer::Yes};
    QDialog* shown = nullptr;
    int listed = 0;
    open([&] {
        inside([&](QDialog* d) {
            shown = d;
            listed = int(desktop->window<AbsencesWindow>()->absences().size());
        });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton);
    });
    EXPECT_EQ(shown, desktop->window<AbsencesWindow>());
    EXPECT_EQ(listed, 3) << "the month's absences: Б, ОТ and the ОЖ that began before it";
    absence(a, 6, QDate(2026, 11, 5), QDate(2026, 11, 6)); // К
    absence(a, 24, QDate(2026, 11, 18), QDate(2026, 11, 20)); // ПР
    absence(a, 16, QDate(2026, 11, 30), QDate(2026, 11, 30));
    const T13Line l = readT13(as(As::Admin), desktop->dm().calendar, 11, 2026)[0];
    EXPECT_TRUE(l.missingDays.empty());
    EXPECT_EQ(absencesOf(l), QStringLiteral("К 2, Б 3, ПР 3, ОТ 7, ДО 1"));
}

} // namespace
} // namespace testing_support
