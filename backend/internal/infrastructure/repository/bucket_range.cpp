#include "infrastructure/repository/bucket_range.hpp"

namespace mavrel::infrastructure::repository {
namespace {

constexpr size_t kDayLength = 10;
constexpr size_t kMonthLength = 7;

bool StartsWithAsciiDay(const std::string& text) {
  if (text.size() < kDayLength) return false;
  for (size_t i = 0; i < kDayLength; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x7F) return false;
  }
  return true;
}

}  // namespace

std::optional<BucketRange> BucketRange::Of(std::optional<std::string> start,
                                           std::optional<std::string> end) {
  BucketRange range;
  if (start) {
    if (!StartsWithAsciiDay(*start)) return std::nullopt;
    range.start_day_ = start->substr(0, kDayLength);
    range.start_month_ = start->substr(0, kMonthLength);
  }
  if (end) {
    if (!StartsWithAsciiDay(*end)) return std::nullopt;
    range.end_day_ = end->substr(0, kDayLength);
    range.end_month_ = end->substr(0, kMonthLength);
  }
  range.start_ = std::move(start);
  range.end_ = std::move(end);
  return range;
}

std::optional<std::string> BucketRange::AfterDay(const std::string& day) {
  if (day.size() != kDayLength || !StartsWithAsciiDay(day)) return std::nullopt;
  // A text whose day is later differs from `day` within its first ten
  // characters by a larger one, so it is not below `day` with its last
  // character raised by one; every text of `day` or earlier is.
  std::string after = day;
  ++after.back();
  return after;
}

std::optional<Conditions> BucketRange::StartDayRows() const {
  if (!start_) return std::nullopt;
  Conditions c;
  c.Add("happened_at>=?", *start_);
  c.Add("happened_at<?", *AfterDay(start_day_));
  if (end_) c.Add("happened_at<=?", *end_);
  return c;
}

std::optional<Conditions> BucketRange::EndDayRows() const {
  if (!end_ || (start_ && start_day_ == end_day_)) return std::nullopt;
  Conditions c;
  c.Add("happened_at>=?", end_day_);
  if (start_) c.Add("happened_at>=?", *start_);
  c.Add("happened_at<=?", *end_);
  return c;
}

std::vector<Conditions> BucketRange::DayBuckets() const {
  std::vector<std::string> months;
  if (start_) months.push_back(start_month_);
  if (end_ && !(start_ && start_month_ == end_month_)) months.push_back(end_month_);
  std::vector<Conditions> list;
  for (const std::string& month : months) {
    Conditions c;
    c.Add("month=?", month);
    if (start_) c.Add("day>?", start_day_);
    if (end_) c.Add("day<?", end_day_);
    list.push_back(std::move(c));
  }
  return list;
}

Conditions BucketRange::MonthBuckets() const {
  Conditions c;
  if (start_) c.Add("month>?", start_month_);
  if (end_) c.Add("month<?", end_month_);
  return c;
}

}  // namespace mavrel::infrastructure::repository
