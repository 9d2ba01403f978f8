/*
 * Splits a range of time texts into disjoint conditions, so that adding up rows, day totals and
 * month totals counts each stored row once. Of checks the bounds and cuts out their day and month
 * prefixes. A caller may then look up the texts stored in the four spans and pass them to
 * UseEdgeTexts, which has to happen before the conditions are built. From 2024-05-20T08 to
 * 2024-07-03T09, without edge texts, rows cover May 20 and July 3, day buckets May 21 to 31 and
 * July 1 to 2, and the month bucket June.
 */
#include "infrastructure/repository/bucket_range.hpp"

namespace mavrel::infrastructure::repository {
namespace {

constexpr size_t kDayLength = 10;
constexpr size_t kMonthLength = 7;

bool StartsWithAsciiDay(const std::string& text) {
  if (text.size() < kDayLength) return false;
  for (size_t i = 0; i < kDayLength; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // 0x7F is refused too, since After raises the last character by one and the result has to stay
    // ASCII.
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
  // The bounds are moved only after their prefixes have been copied out of them.
  range.start_ = std::move(start);
  range.end_ = std::move(end);
  return range;
}

std::optional<std::string> BucketRange::AfterDay(const std::string& day) {
  if (day.size() != kDayLength || !StartsWithAsciiDay(day)) return std::nullopt;
  return After(day);
}

std::optional<std::string> BucketRange::After(const std::string& prefix) {
  // A text whose prefix is later differs from `prefix` within its length by
  // a larger character, so it is not below `prefix` with its last character
  // raised by one; every text of `prefix` or earlier is. The prefix is
  // ASCII, so the raised character is a single byte.
  std::string after = prefix;
  // 2024-05 becomes 2024-06, and 2024-09 becomes 2024-0:, which names no month but sorts above
  // every text that begins with 2024-09.
  ++after.back();
  return after;
}

std::optional<BucketRange::Span> BucketRange::StartMonth() const {
  if (!start_) return std::nullopt;
  return Span{start_month_, *After(start_month_)};
}

std::optional<BucketRange::Span> BucketRange::StartDay() const {
  if (!start_) return std::nullopt;
  return Span{start_day_, *After(start_day_)};
}

std::optional<BucketRange::Span> BucketRange::EndMonth() const {
  if (!end_) return std::nullopt;
  return Span{end_month_, *After(end_month_)};
}

std::optional<BucketRange::Span> BucketRange::EndDay() const {
  if (!end_) return std::nullopt;
  return Span{end_day_, *After(end_day_)};
}

void BucketRange::UseEdgeTexts(const EdgeTexts& texts) {
  // A month or day with nothing stored in it is whole, vacuously. When both
  // bounds fall in one month (or day), it is whole only if neither bound
  // cuts it.
  const auto at_or_after_start = [&](const std::optional<std::string>& min) {
    return !start_ || !min || *min >= *start_;
  };
  const auto at_or_before_end = [&](const std::optional<std::string>& max) {
    return !end_ || !max || *max <= *end_;
  };
  const bool same_month = start_ && end_ && start_month_ == end_month_;
  const bool same_day = start_ && end_ && start_day_ == end_day_;
  const bool start_month = at_or_after_start(texts.start_month_min);
  const bool end_month = at_or_before_end(texts.end_month_max);
  // With both bounds in May, a start before the first stored text is not enough: an end before the
  // last one still cuts the month, so neither flag is set.
  start_month_whole_ = start_ && start_month && (!same_month || end_month);
  end_month_whole_ = end_ && end_month && (!same_month || start_month);
  const bool start_day = at_or_after_start(texts.start_day_min);
  const bool end_day = at_or_before_end(texts.end_day_max);
  // A whole month makes its bound's day whole as well; otherwise StartDayRows or EndDayRows would
  // read rows that MonthBuckets already covers.
  start_day_whole_ = start_ && (start_month_whole_ || (start_day && (!same_day || end_day)));
  end_day_whole_ = end_ && (end_month_whole_ || (end_day && (!same_day || start_day)));
}

std::optional<Conditions> BucketRange::StartDayRows() const {
  if (!start_ || start_day_whole_) return std::nullopt;
  Conditions c;
  c.Add("happened_at>=?", *start_);
  c.Add("happened_at<?", *AfterDay(start_day_));
  // When the end falls on the start's day, EndDayRows returns nothing, so this one condition has
  // to apply both bounds.
  if (end_) c.Add("happened_at<=?", *end_);
  return c;
}

std::optional<Conditions> BucketRange::EndDayRows() const {
  if (!end_ || end_day_whole_ || (start_ && start_day_ == end_day_)) return std::nullopt;
  Conditions c;
  c.Add("happened_at>=?", end_day_);
  // This adds nothing when the end's day is the later one; with the bounds reversed it keeps the
  // result empty.
  if (start_) c.Add("happened_at>=?", *start_);
  c.Add("happened_at<=?", *end_);
  return c;
}

std::vector<Conditions> BucketRange::DayBuckets() const {
  std::vector<std::string> months;
  if (start_ && !start_month_whole_) months.push_back(start_month_);
  // A month shared by both bounds is listed once, or its days would be counted twice.
  if (end_ && !end_month_whole_ && !(start_ && start_month_ == end_month_)) {
    months.push_back(end_month_);
  }
  std::vector<Conditions> list;
  for (const std::string& month : months) {
    Conditions c;
    c.Add("month=?", month);
    // A whole day is taken from its total; a cut day is left out here because its rows are read
    // instead.
    if (start_) c.Add(start_day_whole_ ? "day>=?" : "day>?", start_day_);
    if (end_) c.Add(end_day_whole_ ? "day<=?" : "day<?", end_day_);
    list.push_back(std::move(c));
  }
  return list;
}

// When both bounds cut the same month, this asks for months above and below it at once, which
// matches nothing, and DayBuckets supplies the days between.
Conditions BucketRange::MonthBuckets() const {
  Conditions c;
  if (start_) c.Add(start_month_whole_ ? "month>=?" : "month>?", start_month_);
  if (end_) c.Add(end_month_whole_ ? "month<=?" : "month<?", end_month_);
  return c;
}

}  // namespace mavrel::infrastructure::repository
