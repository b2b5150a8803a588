// Numbers, dates and statement text as people and the server read them.
#include "platform/db/Format.h"
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace db;

// Each value is formatted with both decimal separators. The expected texts show that formatGeneral
// gives the fewest digits that still name the same double and never uses an exponent. For example,
// 1e15 comes out as sixteen plain digits and 1e-7 as "0.0000001".
TEST(Format, GeneralIsShortestExactText)
{
    struct Case {
        double v;
        const char* point;
        const char* comma;
    };
    const Case cases[] = {
        {2, "2", "2"},
        {12.3457, "12.3457", "12,3457"},
        {0.1, "0.1", "0,1"},
        {-3.75, "-3.75", "-3,75"},
        {1234567.5, "1234567.5", "1234567,5"},
        {0, "0", "0"},
        // plain digits however large or small, never an exponent
        {100000, "100000", "100000"},
        {300000, "300000", "300000"},
        {2000000, "2000000", "2000000"},
        {2000000.5, "2000000.5", "2000000,5"},
        {0.0005, "0.0005", "0,0005"},
        {-0.0005, "-0.0005", "-0,0005"},
        {1e15, "1000000000000000", "1000000000000000"},
        {1e-7, "0.0000001", "0,0000001"},
        {120000.25, "120000.25", "120000,25"},
    };
    // Streaming the value after the check puts the failing case into the gtest message.
    for (const Case& c : cases) {
        EXPECT_EQ(formatGeneral(c.v, u'.'), QString::fromUtf8(c.point)) << c.v;
        EXPECT_EQ(formatGeneral(c.v, u','), QString::fromUtf8(c.comma)) << c.v;
    }
}

// formatMask rounds on the decimal the double stands for, not on its binary expansion. So 2.675,
// stored just below that decimal, still gives 2,68, and 99.995 carries into the whole part as
// 100,00. A negative that rounds to zero loses its sign. In "#0.00#" two decimals are always shown
// and the third only when it is not zero: 12.5 gives 12,50 and 12.3456 gives 12,346.
TEST(Format, MasksRoundOnDecimalDigits)
{
    struct Case {
        double v;
        const char* mask;
        const char* out;
    };
    const Case cases[] = {
        {2.675, "#0.00", "2,68"}, // binary 2.67499999... must not round down
        {1.005, "#0.00", "1,01"},      {1234.5, "#0", "1235"},    {0.5, "#0", "1"},
        {-0.004, "#0.00", "0,00"}, // no "-0,00"
        {-1.25, "#0.0", "-1,3"},       {12.5, "#0.00#", "12,50"}, {12.345, "#0.00#", "12,345"},
        {12.3456, "#0.00#", "12,346"}, {7, "#0.000", "7,000"},    {99.995, "#0.00", "100,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatMask(c.v, QString::fromLatin1(c.mask), u','), QString::fromUtf8(c.out)) << c.v << " " << c.mask;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. At four digits
// 12.34565 gives 12.3456 but 12.34575 gives 12.3458. A tie is judged on the decimal value, so
// 0.125 gives 0.12 and 2.675 gives 2.68.
TEST(Format, RoundHalfEvenOnDecimalDigits)
{
    struct Case {
        double v;
        int digits;
        double out;
    };
    const Case cases[] = {
        {12.34567, 4, 12.3457}, {12.34565, 4, 12.3456}, {12.34575, 4, 12.3458}, {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {2, 4, 2},
        {0.125, 2, 0.12},       {0.375, 2, 0.38},       {2.675, 2, 2.68}, // the decimal 2.675 is a half: even neighbour is 2.68
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(roundHalfEven(c.v, c.digits), c.out) << c.v;
}

// The server's texts of numbers read as strtod reads them, to the last bit: money, long fractions,
// exponents, the biggest and smallest, and what only strtod takes.
TEST(Format, NumbersReadAsStrtodReadsThem)
{
    const char* texts[] = {"0",           "-0",        "288.00",      "3010.86666666666667",
                           "-1234567.89", "0.1",       "79301282.95", "123456789012345678901234567890",
                           "1e+20",       "-2.5e-300", "4.9e-324",    "1.7976931348623157e308",
                           "1e400",       "NaN",       "Infinity",    "-Infinity",
                           " 12.5",       "+7",        "12abc",       ""};
    // strtod with a null end pointer reads the longest valid prefix: "12abc" gives 12, "" gives 0
    // and "1e400" overflows to infinity. parseNumber must match each of these.
    for (const char* t : texts) {
        // memcmp compares the bits, which catches "-0" against 0 and any last-bit difference that
        // == would let through.
        const double want = std::strtod(t, nullptr), got = parseNumber(t);
        // NaN never equals itself and its bit pattern may vary, so only its NaN-ness is compared.
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << t;
        else EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << t << ": " << want << " / " << got;
    }
}

// formatDate pads day and month to two digits. parseDayFirst accepts a one-digit month and rejects
// year-first text. It gives an invalid QDate for an impossible day such as 31 February instead of
// rolling it over.
TEST(Format, DatesDayFirst)
{
    EXPECT_EQ(formatDate(QDate(2024, 3, 7)), QStringLiteral("07.03.2024"));
    EXPECT_EQ(parseDayFirst(QStringLiteral("01.3.2024")), QDate(2024, 3, 1));
    EXPECT_EQ(parseDayFirst(QStringLiteral("31.12.2000")), QDate(2000, 12, 31));
    EXPECT_FALSE(parseDayFirst(QStringLiteral("2024-03-01")).isValid());
    EXPECT_FALSE(parseDayFirst(QStringLiteral("31.02.2024")).isValid());
}

// Each :name becomes $n, numbered in order of first appearance. Names match regardless of letter
// case, so :D_DATE1 reuses $1, and names lists each distinct parameter once. Casts written ::,
// colons inside single-quoted text (including '' escapes), double-quoted identifiers and text
// after -- up to the line end are left as they are.
TEST(SqlText, NamedParametersBesideCastsAndQuotedText)
{
    struct Case {
        const char* sql;
        const char* text;
        std::vector<QString> names;
    };
    const Case cases[] = {
        {"select :a::numeric", "select $1::numeric", {"a"}},
        {"where x=':b' and y=:b", "where x=':b' and y=$1", {"b"}},
        {"to_date(:d, 'DD.MM.YYYY HH24:MI:SS') and s.\"data\">=:dt",
         "to_date($1, 'DD.MM.YYYY HH24:MI:SS') and s.\"data\">=$2",
         {"d", "dt"}},
        {"data<:d_date1 and data>=:d_date2 and id=:D_DATE1", "data<$1 and data>=$2 and id=$1", {"d_date1", "d_date2"}},
        {"select 'it''s :x', :y -- :z\n", "select 'it''s :x', $1 -- :z\n", {"y"}},
        {"min(price)::numeric cena", "min(price)::numeric cena", {}},
    };
    for (const Case& c : cases) {
        const ParsedSql p = parseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text, QString::fromUtf8(c.text));
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(SqlText, NumbersAsParameterText)
{
    // The point is the separator here whatever the desktop's decimal separator is.
    EXPECT_EQ(numberText(12.3457), QStringLiteral("12.3457"));
    EXPECT_EQ(numberText(qint64(7)), QStringLiteral("7"));
}

// Comma or point is accepted as the separator, along with surrounding blanks and a bare leading or
// trailing point. whole and fraction cap the digit counts, and leading zeros are stripped before
// counting. With fraction 0 even "5." is refused. Signs, exponents, inner blanks, letters and
// non-ASCII digits are refused, so only plain ASCII digits and one point reach the statement text.
TEST(SqlText, TypedNumbersBecomeStatementTextOrNothing)
{
    struct Case {
        const char* typed;
        int whole, fraction;
        const char* text;
    }; // text nullptr: refused
    const Case cases[] = {
        {"1,5", 9, 6, "1.5"},
        {"1.5", 9, 6, "1.5"},
        {".5", 9, 6, "0.5"},
        {"5.", 9, 6, "5"},
        {" 12 ", 9, 0, "12"},
        {"007", 9, 0, "7"},
        {"000000000001", 9, 0, "1"}, // leading zeros are no digits of the value
        {"0", 9, 0, "0"},
        {"123456789", 9, 0, "123456789"},
        {"1.123456", 9, 6, "1.123456"},
        {"123456789012", 9, 6, nullptr}, // more digits than the column holds
        {"1.1234567", 9, 6, nullptr},
        {"1.5", 9, 0, nullptr}, // a whole number wanted
        {"5.", 9, 0, nullptr},
        {"", 9, 6, nullptr},
        {"   ", 9, 6, nullptr},
        {".", 9, 6, nullptr},
        {"1.2.3", 9, 6, nullptr},
        {"-1", 9, 6, nullptr},
        {"1e5", 9, 6, nullptr},
        {"1 5", 9, 6, nullptr},
        {"12a", 9, 6, nullptr},
        {"0,ok='ta'", 9, 0, nullptr},
        {"1); delete from accounts_dep.smena; --", 9, 6, nullptr},
        {"\u0661\u0662", 9, 0, nullptr}, // Arabic-Indic digits are not read as 12
    };
    for (const Case& c : cases) {
        const std::optional<QString> t = typedNumber(QString::fromUtf8(c.typed), c.whole, c.fraction);
        if (c.text) {
            // ASSERT ends the test here so that *t is never read from an empty optional.
            ASSERT_TRUE(t.has_value()) << c.typed;
            EXPECT_EQ(*t, QString::fromUtf8(c.text)) << c.typed;
        } else {
            // value_or prints the unexpected text when something was accepted that should have
            // been refused.
            EXPECT_FALSE(t.has_value()) << c.typed << " -> " << t.value_or(QString()).toStdString();
        }
    }
}
