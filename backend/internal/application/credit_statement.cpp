/*
 * Finds a card's last closed statement period and due date. Months are moved by plain arithmetic,
 * while single days go through the calendar helpers, which handle month ends and leap years.
 */
#include "application/credit_statement.hpp"

#include <fmt/format.h>

#include "base/calendar.hpp"

namespace mavrel::application {
namespace {

// The same day `months` months away; every day used here is at most 28.
Date AddMonths(const Date& d, int months) {
  // Counts months from year 0: January 2023 is 24276, and one month back, 24275, divides into 2022
  // with remainder 11, December.
  const int64_t index = d.year * 12 + (d.month - 1) + months;
  return Date{index / 12, static_cast<int>(index % 12) + 1, d.day};
}

Date NextDay(const Date& d) {
  Date next;
  base::CivilFromDays(base::DaysFromCivil(d.year, d.month, d.day) + 1, &next.year, &next.month,
                      &next.day);
  return next;
}

}  // namespace

std::string FormatDate(const Date& date) {
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

StatementDates LastClosedStatement(const Date& today, int statement_day,
                                   std::optional<int> due_day) {
  Date end{today.year, today.month, statement_day};
  if (today.day <= statement_day) end = AddMonths(end, -1);
  // An end of 2023-02-28 gives 2023-01-28, then a start of 2023-01-29.
  StatementDates dates{NextDay(AddMonths(end, -1)), end, std::nullopt};
  if (due_day) {
    Date due{end.year, end.month, *due_day};
    if (*due_day <= statement_day) due = AddMonths(due, 1);
    dates.due = due;
  }
  return dates;
}

}  // namespace mavrel::application
