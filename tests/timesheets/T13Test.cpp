// The time sheet Т-13 of a month worked out by hand: a worker in shifts 1, 3 and 4, on a holiday
// and on a weekend, with day and night hourly works; the codes and hours of every day, the halves
// and the month, the night, overtime and day-off hours; the printed form and the workbook read
// back; the organisation kept for every workstation; a month out of step with its records.
#include "core/DataModule.h"
#include "timesheets/TimesheetCheckWindow.h"
#include "platform/sheet/Desktop.h"
#include "support/ProgramTest.h"
#include "support/XlsxReader.h"
#include "core/ShiftRows.h"
#include "timesheets/T13.h"
#include "timesheets/T13Layout.h"
#include "timesheets/T13Window.h"
#include "core/HourlyWorkRows.h"

#include <QTemporaryDir>

using namespace app;

namespace testing_support {
namespace {

TEST(T13Codes, ADaysCodesFromItsHours)
{
    struct Case { T13DayHours h; bool dayOff; const char* codes; const char* hours; };
    const Case cases[] = {
        {{8, 0, 0}, false, "Я", "8"},
        {{0, 7, 0}, false, "Н", "7"},
        {{0, 0, 3}, false, "С", "3"},
        {{8, 0, 2}, false, "Я/С", "8/2"},
        {{8, 4, 2}, false, "Я/Н/С", "8/4/2"},
        {{6, 2, 1}, true, "РВ", "9"},       // any hours on a day off or a holiday
        {{0, 0, 0}, true, "В", ""},         // a day off without hours
        {{0, 0, 0}, false, "", ""},         // a working day without hours stays empty
    };
    for (const Case& c : cases) {
        const T13Day d = t13Day(c.h, c.dayOff);
        EXPECT_EQ(d.codes, QString::fromUtf8(c.codes)) << c.codes;
        EXPECT_EQ(d.hours, QString::fromUtf8(c.hours)) << c.codes;
    }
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
        a = plant.worker(QStringLiteral("Антонов А. А."), QStringLiteral("Слесарь"));
        b = plant.worker(QStringLiteral("Борисов Б. Б."));
        // November 2026: 4th a holiday (Wednesday), 3rd the shortened day before it, 7th a Saturday
        plant.record(QDate(2026, 11, 2), 1, a, op, 10, 0, 10, 8);   // Я 8
        plant.record(QDate(2026, 11, 2), 4, a, op, 2, 0, 15, 2);    // and С 2: "Я/С" "8/2"
        plant.record(QDate(2026, 11, 3), 3, a, op, 5, 0, 12, 7);    // Н 7
        plant.record(QDate(2026, 11, 4), 1, a, op, 5, 0, 20, 6);    // the holiday: РВ 6
        plant.record(QDate(2026, 11, 7), 4, a, op, 3, 0, 30, 4);    // the Saturday: РВ 4
        plant.record(QDate(2026, 11, 17), 1, a, op, 9, 0, 10, 8);   // Я 8 and a night work of 4: "Я/Н" "8/4"
        plant.work(QDate(2026, 11, 16), a, 7777, g, 8, 150);         // a day work: Я 8
        plant.work(QDate(2026, 11, 17), a, 7777, g, 4, 180, true);   // a night work: Н 4
        plant.record(QDate(2026, 11, 30), 2, b, op, 1, 0, 10, 5);   // shift 2 is day work too: Я 5
        rebuildShiftMonth(conn, 11, 2026);
        rebuildWorkRows(conn, 11, 2026);
        startProgram();
    }
    void TearDown() override
    {
        qunsetenv("ORBIS_EXPORT_DIR");
        ProgramTest::TearDown();
    }
    T13Window* form() { return desktop->window<T13Window>(); }
    // "Табель → Табель Т-13" on November 2026, `inWindow` inside the shown window.
    void open(const std::function<void()>& inWindow)
    {
        desktop->window<WorkWindow>()->datePicker->setDate(QDate(2026, 11, 20));
        inside([&](QDialog*) { inWindow(); });
        desktop->window<WorkWindow>()->t13Action->trigger();
    }

    qint64 a = 0, b = 0;
    QTemporaryDir dir;
    QStringList opened;
    sheet::OpenerHook opener{[this](const QString& path) {
        opened << path;
        return true;
    }};
};

// Each day as "d:codes:hours" where it has any, one text for the whole month.
QString daysOf(const T13Line& l)
{
    QStringList out;
    for (int d = 1; d <= 31; ++d)
        if (!l.days[size_t(d - 1)].codes.isEmpty()) out << QStringLiteral("%1:%2:%3").arg(d).arg(l.days[size_t(d - 1)].codes, l.days[size_t(d - 1)].hours);
    return out.join(u' ');
}

TEST_F(T13Test, EveryDayHalfAndMonthAsWorkedOutByHand)
{
    const std::vector<T13Line> lines = readT13(conn, desktop->dm().calendar, 11, 2026);
    ASSERT_EQ(lines.size(), 2u);
    const T13Line& l = lines[0];
    EXPECT_EQ(l.name, QStringLiteral("Антонов А. А."));
    EXPECT_EQ(l.position, QStringLiteral("Слесарь"));
    EXPECT_EQ(l.personnelNumber, QString::number(a));
    // the days off of November 2026: 1, 4 (holiday), 7, 8, 14, 15, 21, 22, 28, 29
    EXPECT_EQ(daysOf(l), QStringLiteral("1:В: 2:Я/С:8/2 3:Н:7 4:РВ:6 7:РВ:4 8:В: 14:В: 15:В: 16:Я:8 17:Я/Н:8/4 21:В: 22:В: 28:В: 29:В:"));
    EXPECT_EQ(l.halfDays[0], 4);
    EXPECT_EQ(l.halfHours[0], 27);     // 10 + 7 + 6 + 4
    EXPECT_EQ(l.halfDays[1], 2);
    EXPECT_EQ(l.halfHours[1], 20);     // 8 + 12
    EXPECT_EQ(l.monthDays, 6);
    EXPECT_EQ(l.monthHours, 47);
    EXPECT_EQ(l.nightHours, 11);       // shift 3 and the night work
    EXPECT_EQ(l.overtimeHours, 2);     // overtime on a working day; the Saturday's is РВ
    EXPECT_EQ(l.dayOffHours, 10);
    EXPECT_TRUE(l.days[30].codes.isEmpty()) << "no 31st in November";
    EXPECT_TRUE(daysOf(lines[1]).endsWith(QStringLiteral(" 30:Я:5"))) << daysOf(lines[1]).toStdString();
}

TEST_F(T13Test, TheFormPrintsAndTheWorkbookHoldsTheSameAndTheHeadIsKeptForEveryone)
{
    QString norm, status;
    const report::Document* doc = nullptr;
    open([&] {
        norm = form()->normLabel->text();
        form()->organisationEdit->setText(QStringLiteral("ООО «Завод»"));
        form()->departmentEdit->setText(QStringLiteral("Цех №1"));
        form()->numberEdit->setText(QStringLiteral("17"));
        form()->datePicker->setDate(QDate(2026, 12, 1));
        inside([&](QDialog* preview) {
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("Табель Т-13 за Ноябрь 2026 г."));
            doc = &form()->report.document();
        });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton);   // "Просмотр"
        status = form()->summaryLabel->text();
        QTest::mouseClick(form()->excelButton, Qt::LeftButton);   // "Excel"
    });
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(norm, QStringLiteral("Норма: 20 дн., 159 ч"));
    EXPECT_EQ(status, QStringLiteral("Работников: 2, отработано часов за месяц: 52."));

    // the printed form: its head, the first worker's four rows, the codes of column 7
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 1);
    const report::Page& page = doc->pages[0];
    for (const char* t : {"ООО «Завод»", "Цех №1", "17", "01.12.2026", "01.11.2026", "30.11.2026", "0301008", "ТАБЕЛЬ",
                          "Антонов А. А.", "Слесарь", "Я/С", "8/2", "РВ", "Ответственное лицо", "Работник кадровой службы"})
        EXPECT_TRUE(page.find(QString::fromUtf8(t))) << t;
    EXPECT_EQ(page.findAll(QStringLiteral("47")).size(), 1u) << "the month's hours";

    // the workbook, cell by cell
    ASSERT_EQ(opened.size(), 1);
    const XlsxReader x(opened.last());
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    auto text = [&](int col, int row) {
        const XlsxCell* c = x.cell(1, col, row);
        return c ? c->text : QString();
    };
    using namespace t13col;
    const int r = t13WorkbookRow(0) + 1;   // the first worker's four rows
    EXPECT_EQ(text(Name, r), QStringLiteral("Антонов А. А.\nСлесарь"));
    EXPECT_EQ(text(PersonnelNo, r), QString::number(a));
    const struct { int day, row; const char* value; } cells[] = {
        {1, 0, "В"}, {1, 1, ""}, {2, 0, "Я/С"}, {2, 1, "8/2"}, {3, 0, "Н"}, {3, 1, "7"}, {4, 0, "РВ"}, {4, 1, "6"}, {5, 0, ""},
        {16, 2, "Я"}, {16, 3, "8"}, {17, 2, "Я/Н"}, {17, 3, "8/4"}, {29, 2, "В"}, {30, 2, ""},
    };
    for (const auto& c : cells) EXPECT_EQ(text(t13WorkbookDayColumn(c.day), r + c.row), QString::fromUtf8(c.value)) << c.day << '/' << c.row;
    EXPECT_EQ(text(FirstDay + 15, r), QStringLiteral("X"));
    const struct { int col, row; double value; } numbers[] = {
        {Half, 0, 4}, {Half, 1, 27}, {Half, 2, 2}, {Half, 3, 20}, {Month, 0, 6}, {Month, 2, 47}, {PayHours, 0, 11}, {PayHours, 1, 2}, {PayHours, 2, 10},
    };
    for (const auto& n : numbers) {
        const XlsxCell* c = x.cell(1, n.col, r + n.row);
        ASSERT_TRUE(c) << n.col << '/' << n.row;
        EXPECT_TRUE(c->isNumber) << n.col << '/' << n.row;
        EXPECT_EQ(c->number, n.value) << n.col << '/' << n.row;
    }
    EXPECT_EQ(text(PayCode, r), QStringLiteral("Н"));
    EXPECT_EQ(text(PayCode, r + 1), QStringLiteral("С"));
    EXPECT_EQ(text(PayCode, r + 2), QStringLiteral("РВ"));
    EXPECT_EQ(text(PayAccount, r), QString()) << "accounts are the plant's own: left empty";
    EXPECT_EQ(text(AbsenceCode, r), QString()) << "absences are not recorded: left empty";
    EXPECT_TRUE(x.mergedRanges(1).contains(QStringLiteral("A%1:A%2").arg(r).arg(r + 3))) << "the number spans the worker's four rows";
    for (const char* t : {"ООО «Завод»", "0301008", "01.11.2026", "30.11.2026"}) {
        bool found = false;
        for (int row = 1; row <= 12 && !found; ++row)
            for (int col = 1; col <= AbsenceDays2 && !found; ++col) found = text(col, row) == QString::fromUtf8(t);
        EXPECT_TRUE(found) << t;
    }

    // the organisation and department are the plant's: another workstation reads them
    EXPECT_EQ(readSetting(conn, QStringLiteral("t13.organisation")), QStringLiteral("ООО «Завод»"));
    EXPECT_EQ(readSetting(conn, QStringLiteral("t13.department")), QStringLiteral("Цех №1"));
}

TEST_F(T13Test, AMonthOutOfStepWithItsRecordsIsOfferedTheCheckFirst)
{
    // a cell changed behind the program's back: the rows say 9 where the records say 8
    exec(QStringLiteral("update accounts_dep.h_tabel set d16 = 9 where w_id = %1 and smena = 0 and i_night = 0").arg(a));
    rec.answers = {ui::Answer::No, ui::Answer::Yes};
    QString printed;
    QDialog* second = nullptr;
    open([&] {
        inside([&](QDialog*) { printed = form()->lines()[0].days[15].hours; });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton);   // "No": the rows as they are
        inside([&](QDialog* d) { second = d; });
        QTest::mouseClick(form()->previewButton, Qt::LeftButton);   // "Yes": the check opens instead
    });
    ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Табель за Ноябрь 2026 г. расходится с записями: 1 клет."))) << rec.shown[0].text.toStdString();
    EXPECT_EQ(printed, QStringLiteral("9")) << "what the rows say";
    EXPECT_EQ(second, desktop->window<TimesheetCheckWindow>());
}

} // namespace
} // namespace testing_support
