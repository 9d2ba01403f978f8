#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mavrel::application {

// A calendar date.
struct Date {
  int64_t year = 1970;
  int month = 1;
  int day = 1;
  friend bool operator==(const Date&, const Date&) = default;
};

// "YYYY-MM-DD".
std::string FormatDate(const Date& date);

// The dates of a card's last closed statement period.
struct StatementDates {
  Date start;               // the day after the statement before it
  Date end;                 // the statement day that closed it
  std::optional<Date> due;  // the first due day after the end; none without a due day
};

// The last period closed before `today` by a statement on `statement_day`
// (1-28) of each month: a period closes at the end of its statement day,
// so on that day itself the one before is the last closed. Its repayment
// falls on the next `due_day` (1-28) after the statement day.
StatementDates LastClosedStatement(const Date& today, int statement_day,
                                   std::optional<int> due_day);

}  // namespace mavrel::application
