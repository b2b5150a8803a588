#pragma once
// A small plant month worked out by hand for the timesheets by worker and by group: March 2024,
// piece-work records, auxiliary works by day and by night in two groups, average-piecework works,
// hours paid nothing and pay without hours. Every figure the tests expect is written beside it.
#include "platform/db/Format.h"
#include "platform/ui/LookupList.h"
#include "support/ProgramTest.h"
#include "support/XlsxReader.h"
#include "platform/sheet/Desktop.h"
#include "core/HourlyWorkRows.h"

#include <QDir>
#include <QTemporaryDir>

namespace testing_support {

class WorkTimesheetTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
        a = plant.worker(QStringLiteral("Антонов"));
        b = plant.worker(QStringLiteral("Борисов"));
        v = plant.worker(QStringLiteral("Волков"));
        g = plant.worker(QStringLiteral("Галкин"));
        e = plant.worker(QStringLiteral("Егоров"));
        bodies = plant.group(QStringLiteral("Корпуса"));
        lids = plant.group(QStringLiteral("Крышки"));
        const qint64 kind = plant.kind(QStringLiteral("Сборка"));
        const qint64 op = plant.operation(plant.item(QStringLiteral("К-1"), bodies), kind, 0, {12.5});

        // piece-work: Антонов 8 h (10 - 2) x 12.5 = 100 and 4 h 5 x 3.3 = 16.5: 12 h, 116.50, 9.71 an hour;
        // Галкин 0 h and 10 x 5 = 50: 50.00, 0 an hour. February is another month.
        plant.record(QDate(2024, 3, 4), 1, a, op, 10, 2, 12.5, 8);
        plant.record(QDate(2024, 3, 5), 2, a, op, 5, 0, 3.3, 4);
        plant.record(QDate(2024, 3, 8), 1, g, op, 10, 0, 5, 0);
        plant.record(QDate(2024, 2, 8), 1, a, op, 100, 0, 5, 8);
        // their shift rows, as the shift timesheet keeps them
        exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d4) values(%1, 3, 2024, 1, 8)").arg(a));
        exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d5) values(%1, 3, 2024, 2, 4)").arg(a));
        exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d8) values(%1, 3, 2024, 1, 0)").arg(g));

        // auxiliary works (7777): Антонов 4 h x 150 by day and 2 h x 180 by night in "Корпуса";
        // Борисов 8 h x 150 in "Корпуса" and 6 h x 150 in "Крышки"; Волков 5 h paid 0 in "Крышки".
        // "Корпуса" 600 + 360 + 1200 = 2160, "Крышки" 900; the month 3060.
        plant.work(QDate(2024, 3, 4), a, 7777, bodies, 4, 150);
        plant.work(QDate(2024, 3, 6), a, 7777, bodies, 2, 180, true);
        plant.work(QDate(2024, 3, 4), b, 7777, bodies, 8, 150);
        plant.work(QDate(2024, 3, 5), b, 7777, lids, 6, 150);
        plant.work(QDate(2024, 3, 7), v, 7777, lids, 5, 0);
        // average-piecework works (7778), all in "Корпуса": Борисов 8 h x 200.5 = 1604 by day,
        // Егоров 4 h x 100 = 400 by night; the group 2004
        plant.work(QDate(2024, 3, 11), b, 7778, bodies, 8, 200.5);
        plant.work(QDate(2024, 3, 12), e, 7778, bodies, 4, 100, true);
        app::rebuildWorkRows(as(As::Admin), 3, 2024);
        startProgram();
    }
    void TearDown() override
    {
        qunsetenv("ORBIS_EXPORT_DIR");
        ProgramTest::TearDown();
    }

    // A statement of the timesheets with the month's parameters written in: March 2024 (the odd dates
    // bound it from above).
    static QStringList forMarch(const QStringList& lines)
    {
        QString text = lines.join(u'\n');
        for (int n = 8; n >= 1; --n)
            text.replace(QStringLiteral(":d_date%1").arg(n),
                         n % 2 ? QStringLiteral("date '2024-04-01'") : QStringLiteral("date '2024-03-01'"));
        text.replace(QStringLiteral(":i_year"), QStringLiteral("2024")).replace(QStringLiteral(":i_month"), QStringLiteral("3"));
        return {text};
    }

    // Inside an opened timesheet window: the year (as the user picks it in the list), then the month.
    static void choose(QComboBox* month, ui::LookupList* year, int m, int y)
    {
        const int i = year->findData(QVariant(qint64(y)));
        ASSERT_GE(i, 0) << y;
        year->setCurrentIndex(i);
        emit year->activated(i);
        month->setCurrentIndex(m - 1);
    }

    // The workbook the export handed to the spreadsheet program.
    QString exportedFile()
    {
        EXPECT_EQ(opened.size(), 1);
        return opened.isEmpty() ? QString() : opened.last();
    }
    static QString text(const XlsxReader& x, int col, int row)
    {
        const XlsxCell* c = x.cell(1, col, row);
        return c ? c->text : QString();
    }
    static double number(const XlsxReader& x, int col, int row)
    {
        const XlsxCell* c = x.cell(1, col, row);
        return c && c->isNumber ? c->number : -1;
    }
    static bool bold(const XlsxReader& x, int col, int row)
    {
        const XlsxCell* c = x.cell(1, col, row);
        return c && c->bold;
    }

    qint64 a = 0, b = 0, v = 0, g = 0, e = 0, bodies = 0, lids = 0;
    QTemporaryDir dir;
    QStringList opened;
    sheet::OpenerHook opener{[this](const QString& path) {
        opened << path;
        return true;
    }};
};

} // namespace testing_support
