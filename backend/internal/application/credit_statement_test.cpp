#include "application/credit_statement.hpp"

#include <gtest/gtest.h>

namespace mavrel::application {
namespace {

std::string Text(const StatementDates& d) {
  return FormatDate(d.start) + ".." + FormatDate(d.end) + " due " +
         (d.due ? FormatDate(*d.due) : "-");
}

TEST(CreditStatementTest, LastClosedPeriodAndItsDueDay) {
  struct Case {
    Date today;
    int statement_day;
    std::optional<int> due_day;
    const char* want;
  };
  const Case cases[] = {
      // After the statement day: this month's statement is the last closed.
      {{2024, 5, 20}, 10, 28, "2024-04-11..2024-05-10 due 2024-05-28"},
      // On the statement day it is still open.
      {{2024, 5, 10}, 10, 28, "2024-03-11..2024-04-10 due 2024-04-28"},
      // A due day before the statement day falls in the next month.
      {{2024, 5, 20}, 10, 5, "2024-04-11..2024-05-10 due 2024-06-05"},
      // Across a year, into a February that has no 29th in 2023.
      {{2023, 1, 3}, 28, std::nullopt, "2022-11-29..2022-12-28 due -"},
      {{2023, 3, 1}, 28, 10, "2023-01-29..2023-02-28 due 2023-03-10"},
      {{2023, 3, 29}, 28, 10, "2023-03-01..2023-03-28 due 2023-04-10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, Text(LastClosedStatement(c.today, c.statement_day, c.due_day)))
        << FormatDate(c.today) << " day " << c.statement_day;
  }
}

}  // namespace
}  // namespace mavrel::application
