#pragma once

#include <optional>
#include <string>
#include <vector>

#include "infrastructure/repository/conditions.hpp"

namespace mavrel::infrastructure::repository {

// A range of happened_at texts (start <= happened_at <= end, each bound
// optional) split by the derived totals' keys: the day (first 10 characters)
// and the month (first 7). Comparing two texts' prefixes decides their order
// unless the prefixes are equal, so every month strictly between the
// bounds' months, and every day strictly between the bounds' days, lies
// wholly inside the range; only the rows of the bounds' own days are read
// one by one.
class BucketRange {
 public:
  // nullopt when a bound does not begin with 10 ASCII characters, the form
  // of every stored time text; such a range is read from the rows alone.
  static std::optional<BucketRange> Of(std::optional<std::string> start,
                                       std::optional<std::string> end);

  // The smallest happened_at texts stored in the start's month and day, and
  // the largest in the end's month and day (nullopt: none stored there).
  struct EdgeTexts {
    std::optional<std::string> start_month_min, start_day_min;
    std::optional<std::string> end_month_max, end_day_max;
  };
  // Texts in [from, below) are those of one month or day.
  struct Span {
    std::string from, below;
  };
  // The spans of the bounds' months and days; none for a missing bound.
  std::optional<Span> StartMonth() const;
  std::optional<Span> StartDay() const;
  std::optional<Span> EndMonth() const;
  std::optional<Span> EndDay() const;
  // With what the bounds' months and days hold, a month or day of a bound
  // that lies wholly inside the range is read from the totals too, not
  // from the rows. Without it only those strictly between the bounds' are.
  void UseEdgeTexts(const EdgeTexts& texts);

  // Rows of transactions on the start's day within the range; none without
  // a start.
  std::optional<Conditions> StartDayRows() const;
  // Rows of transactions on the end's day within the range; none without an
  // end or when that day is the start's.
  std::optional<Conditions> EndDayRows() const;
  // Rows of txn_day_totals for the days strictly between the bounds' days
  // that lie in a bound's month.
  std::vector<Conditions> DayBuckets() const;
  // Rows of txn_month_totals for the months strictly between the bounds'.
  Conditions MonthBuckets() const;
  // Happened-at texts below the returned one are exactly those whose day
  // is `day` or earlier; nullopt when `day` is not 10 ASCII characters.
  static std::optional<std::string> AfterDay(const std::string& day);

 private:
  static std::optional<std::string> After(const std::string& prefix);

  std::optional<std::string> start_;
  std::optional<std::string> end_;
  std::string start_day_;
  std::string end_day_;
  std::string start_month_;
  std::string end_month_;
  // Whether the bound's month or day lies wholly inside the range.
  bool start_month_whole_ = false;
  bool start_day_whole_ = false;
  bool end_month_whole_ = false;
  bool end_day_whole_ = false;
};

}  // namespace mavrel::infrastructure::repository
