// The Т-13 workbook as a spreadsheet prints it: converted to PDF by LibreOffice headless (the fonts it
// has, DejaVu or Liberation, wider than Excel's Calibri), every page is A4 landscape and holds the
// form's columns 1 to 13 with the column heads; each department's form prints on pages of its own,
// as many as its workers need, never two pages wide.
#include "core/T13.h"
#include "platform/sheet/Workbook.h"
#include "timesheets/T13Layout.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app;

namespace testing_support {
namespace {

// The text of page `page` (from 1) of the PDF, as pdftotext lays it out.
QString pageText(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(T13Print, LibreOfficePrintsEveryPageOneWideWithColumnsOneToThirteenAndTheHeads)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice (libreoffice-calc-nogui) is installed by the scripts";
    // three departments of 25, 3 and 40 workers with long names, positions and a full month
    std::vector<T13Line> lines;
    const char* const departments[] = {"Заготовительный участок", "ОТК", "Цех №1"};
    const int sizes[] = {25, 3, 40};
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < sizes[d]; ++i) {
            T13Line l;
            l.worker = d * 100 + i + 1;
            l.name = QStringLiteral("Константинопольский-Преображенский Александр Михайлович %1").arg(i + 1);
            l.position = QStringLiteral("Электросварщик ручной сварки 5 разряда");
            l.personnelNumber = QString::number(100000 + d * 1000 + i);
            l.departmentId = d + 1;
            l.department = QString::fromUtf8(departments[d]);
            l.headPosition = QStringLiteral("Начальник");
            l.headName = QStringLiteral("Воронцов П. А.");
            for (int day = 0; day < 31; ++day)
                l.days[size_t(day)] = day >= 30 ? T13Day{QStringLiteral("X"), QStringLiteral("X")}
                                                : T13Day{QStringLiteral("РВ/Н"), QStringLiteral("10,5/2,5")};
            l.halfDays[0] = 15;
            l.halfMinutes[0] = 15 * 13 * 60;
            l.monthDays = 30;
            l.monthMinutes = 30 * 13 * 60;
            l.absences = {{QStringLiteral("ОТ"), 14}, {QStringLiteral("НН"), 2}, {QStringLiteral("Б"), 3}};
            lines.push_back(l);
        }
    T13Header h;
    h.organisation = QStringLiteral("Общество с ограниченной ответственностью «Завод металлоконструкций и оборудования»");
    h.okpo = QStringLiteral("12345678");
    h.date = QStringLiteral("01.12.2026");
    h.periodFrom = QStringLiteral("01.11.2026");
    h.periodTo = QStringLiteral("30.11.2026");
    for (T13PayCode& p : h.pay) p = {QStringLiteral("2000"), QStringLiteral("20.01")};
    std::vector<T13Form> forms = t13Forms(lines);
    for (size_t i = 0; i < forms.size(); ++i) forms[i].number = QString::number(i + 1);
    h.setForms(forms);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("ORBIS_KEEP_T13_PDF")); // to look at the pages
    const QString xlsx = dir.filePath(QStringLiteral("t13.xlsx"));
    {
        sheet::Workbook wb;
        ASSERT_EQ(writeT13(wb, lines, h), 3);
        ASSERT_TRUE(wb.saveAs(xlsx));
    }
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    convert.start(soffice,
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")), QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), xlsx});
    ASSERT_TRUE(convert.waitForFinished(180000)) << "LibreOffice did not finish";
    const QString pdf = dir.filePath(QStringLiteral("t13.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << convert.readAllStandardError().toStdString();

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString about = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch pagesMatch = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(about);
    ASSERT_TRUE(pagesMatch.hasMatch()) << about.toStdString();
    const int pages = pagesMatch.captured(1).toInt();
    std::printf("%d pages: %s\n", pages, qPrintable(pdf));
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("Page size:\\s+841\\.\\d+ x 595\\.\\d+"))))
        << "A4 landscape: " << about.toStdString();

    // every page: the column heads from the first column to the thirteenth, and some worker's line
    // with his personnel number and his absences' column; the form's head on each form's first page
    int formsBegun = 0, workersSeen = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString text = pageText(pdf, p);
        EXPECT_TRUE(text.contains(QStringLiteral("Номер"))) << "page " << p << ": column 1";
        EXPECT_TRUE(text.contains(QStringLiteral("Отметки о явках"))) << "page " << p << ": column 4";
        EXPECT_TRUE(text.contains(QStringLiteral("Неявки по причинам"))) << "page " << p << ": columns 10–13";
        EXPECT_TRUE(text.contains(QStringLiteral("ОТ"))) << "page " << p << ": an absence in column 10";
        if (text.contains(QStringLiteral("0301008"))) ++formsBegun;
        workersSeen += int(text.count(QRegularExpression(QStringLiteral("\\b10[0-2]\\d{3}\\b"))));
    }
    EXPECT_EQ(formsBegun, 3) << "each form's head, OKUD code at its right, on its first page";
    EXPECT_EQ(workersSeen, 68) << "every worker's personnel number, once";
    // as many pages as the workers need, not twice as many: a form of 40 workers of four rows each
    EXPECT_LE(pages, 3 + 25 / 8 + 40 / 8 + 2) << pages << " pages";
}

} // namespace
} // namespace testing_support
