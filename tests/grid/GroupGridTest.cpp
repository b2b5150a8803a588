// The grouping grid on its own: sections in the order their values first appear, footers summing
// a column (empty values as 0), selection of records only, and the current record followed both ways.
#include "platform/grid/GroupGrid.h"
#include "platform/db/Format.h"
#include "support/TestDb.h"

#include <QApplication>

namespace testing_support {
namespace {

class GroupGridTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        q.setConnection(&conn);
        // "b" comes back after "a": the grid gathers it into b's section
        q.setSql(QStringLiteral("select * from (values (1, 'b  ', 'Петров', 10.25), (2, 'a', 'Иванов', 1.5), (3, 'b', 'Сидоров', null),"
                                " (4, 'a', 'Орлов', 2.25)) v(id, grp, name, pay) order by id"));
        grid.setColumns({{QStringLiteral("grp"), QStringLiteral("Группа"), Qt::AlignLeft, false},
                         {QStringLiteral("name"), QStringLiteral("Имя")},
                         {QStringLiteral("pay"), QStringLiteral("Сумма"), Qt::AlignRight}});
        grid.column(2).mask = QStringLiteral("#0.00");
        grid.setGroupField(QStringLiteral("grp"));
        grid.setFooter(QStringLiteral("name"), QStringLiteral("Всего:"), QStringLiteral("pay"));
        grid.setQuery(&q);
        q.open();
    }
    QStringList rows()
    {
        QStringList out;
        for (int r = 0; r < grid.model().rowCount(); ++r) out << grid.model().displayText(r, 1) + u'|' + grid.model().displayText(r, 2);
        return out;
    }
    db::Query q;
    grid::GroupGrid grid;
};

TEST_F(GroupGridTest, SectionsWithHeadersAndSummingFooters)
{
    const QString p = QString(db::systemDecimalPoint());
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("b|b"), QStringLiteral("Петров|10") + p + QStringLiteral("25"), QStringLiteral("Сидоров|"),
                           QStringLiteral("Всего:|10") + p + QStringLiteral("25"), QStringLiteral("a|a"),
                           QStringLiteral("Иванов|1") + p + QStringLiteral("50"), QStringLiteral("Орлов|2") + p + QStringLiteral("25"),
                           QStringLiteral("Всего:|3") + p + QStringLiteral("75")}));
    EXPECT_EQ(grid.model().groupCount(), 2);
    EXPECT_EQ(grid.model().groupRecordCount(0), 2);
    // a header is one cell across the shown columns (the hidden grouping column left out)
    EXPECT_EQ(grid.columnSpan(0, 1), 2);
    EXPECT_EQ(grid.columnSpan(1, 1), 1);
    EXPECT_TRUE(grid.model().data(grid.model().index(3, 2), Qt::FontRole).value<QFont>().bold());
    // reopened with other rows, the sections follow
    q.setSql(QStringLiteral("select 'c' as grp, 'Яковлев' as name, 1.0 as pay"));
    q.open();
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(GroupGridTest, OnlyRecordsAreSelectedAndFollowTheQuery)
{
    EXPECT_FALSE(grid.model().flags(grid.model().index(0, 1)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(grid.model().flags(grid.model().index(1, 1)) & Qt::ItemIsSelectable);
    // the query's current record is selected in its section
    q.setRecNo(2); // Иванов, row 5 of the grid
    EXPECT_EQ(grid.currentIndex().row(), 5);
    // a record chosen in the grid becomes the query's current record
    grid.setCurrentIndex(grid.model().index(6, 1));
    EXPECT_EQ(q.recNo(), 4);
    // clicking a group row leaves the current record where it was
    grid.setCurrentIndex(grid.model().index(4, 1));
    EXPECT_EQ(q.recNo(), 4);
}

} // namespace
} // namespace testing_support
