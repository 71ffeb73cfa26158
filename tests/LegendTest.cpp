// The legend's entries: which marks, in which order, and their dates in the calendar's
// language.
#include <gtest/gtest.h>

#include <string>

#include "LegendEntries.h"
#include "YearCal.h"

namespace {

// One row of the table: the name gtest prints and builds the test's name from, the locale handed
// to the calendar (empty keeps its built-in month names), the two dates of a mark and the text
// expected for them.
struct DatesCase {
    std::string name;
    QString locale;
    QDate first;
    QDate last;
    QString text;
};

// gtest finds this through the parameter's namespace, so a failing case is printed by its name.
void PrintTo(const DatesCase& c, std::ostream* os) {
    *os << c.name;
}

class LegendDatesTest : public ::testing::TestWithParam<DatesCase> {};

TEST_P(LegendDatesTest, AreWrittenInTheCalendarsLanguage) {
    const DatesCase& c = GetParam();
    TVkYearCal calendar;
    // 2027 is the calendar's year, so the rows that cross into 2026 or 2028 show the rule: a range
    // leaving the year gets a year on both ends, as in "30 Dez 2026 – 2 Jan 2027", while a range
    // inside the year gets none.
    calendar.SetYear(2027);
    calendar.SetLocale(c.locale);
    EXPECT_EQ(LegendDates(calendar, c.first, c.last), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Legend, LegendDatesTest,
    ::testing::Values(
        DatesCase{"OneMonth", "", QDate(2027, 3, 10), QDate(2027, 3, 12), "10–12 Mar"},
        DatesCase{"AcrossMonths", "", QDate(2027, 2, 28), QDate(2027, 3, 3), "28 Fev – 3 Mar"},
        DatesCase{"OneDay", "", QDate(2027, 4, 5), QDate(2027, 4, 5), "5 Abr"},
        DatesCase{"IntoTheYearBefore", "", QDate(2026, 12, 30), QDate(2027, 1, 2),
                  "30 Dez 2026 – 2 Jan 2027"},
        DatesCase{"IntoTheYearAfter", "", QDate(2027, 12, 31), QDate(2028, 1, 1),
                  "31 Dez 2027 – 1 Jan 2028"},
        // A name the calendar does not know leaves its built-in names.
        DatesCase{"UnknownLocale", "xx_YY", QDate(2027, 2, 1), QDate(2027, 2, 1), "1 Fev"},
        DatesCase{"English", "en_US", QDate(2026, 12, 30), QDate(2027, 1, 2),
                  "30 Dec 2026 – 2 Jan 2027"},
        DatesCase{"German", "de_DE", QDate(2027, 3, 1), QDate(2027, 3, 3), "1–3 März"},
        DatesCase{"French", "fr_FR", QDate(2027, 2, 28), QDate(2027, 3, 3), "28 févr. – 3 mars"},
        DatesCase{"ArabicDigits", "ar_EG", QDate(2027, 1, 5), QDate(2027, 1, 5),
                  QStringLiteral("٥ ") + QLocale("ar_EG").monthName(1, QLocale::ShortFormat)}),
    [](const ::testing::TestParamInfo<DatesCase>& info) { return info.param.name; });

// Only marks touching the year, whichever order their dates were given in, by first date
// and then name.
TEST(LegendEntries, ListTheYearsMarksByDateThenName) {
    TVkYearCal calendar;
    calendar.SetYear(2027);
    const auto day = [](int year, int month, int dayOfMonth) {
        return EncodeDate(year, month, dayOfMonth);
    };
    // Each mark is two dates, a colour and a name. Zebra's dates run backwards and still give "1–3
    // Mai". The marks lying wholly in 2026 or 2028 are left out. The aqua one, crossing into 2027,
    // stays and carries years on both dates.
    calendar.SetMarks({
        {day(2027, 5, 3), day(2027, 5, 1), clYellow, "Zebra"},
        {day(2026, 6, 1), day(2026, 6, 9), clRed, "Last year"},
        {day(2027, 5, 1), day(2027, 5, 1), clLime, "Aardvark"},
        {day(2026, 12, 31), day(2027, 1, 1), clAqua, ""},
        {day(2028, 1, 1), day(2028, 1, 2), clBlue, "Next year"},
    });
    // The aqua mark starts first. Aardvark and Zebra both start on 1 May, so their names decide
    // their order.
    EXPECT_EQ(LegendEntries(calendar),
              (std::vector<LegendEntry>{{clAqua, "", "31 Dez 2026 – 1 Jan 2027"},
                                        {clLime, "Aardvark", "1 Mai"},
                                        {clYellow, "Zebra", "1–3 Mai"}}));
}

}  // namespace
