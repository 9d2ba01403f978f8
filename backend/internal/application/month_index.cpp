/*
 * Turns months into plain integers and back, so that callers can step, compare and subtract them;
 * both MonthIndex overloads go through IndexOf, and MonthText reverses it.
 */
#include "application/month_index.hpp"

#include <fmt/format.h>

namespace mavrel::application {
namespace {

// 2024-03 gives 2024 * 12 + 2 = 24290, and December stays in its own year.
int64_t IndexOf(int64_t year, int month) { return year * 12 + month - 1; }

}  // namespace

int64_t MonthIndex(const domain::entity::Time& t) {
  const base::CivilTime c = domain::entity::ToCivil(t);
  return IndexOf(c.year, c.month);
}

std::optional<int64_t> MonthIndex(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  int64_t digits = 0;  // YYYYMM
  for (const size_t i : {0, 1, 2, 3, 5, 6}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits = digits * 10 + (text[i] - '0');
  }
  // "2024-03" has become 202403, which splits into 2024 and 3.
  const int month = static_cast<int>(digits % 100);
  if (month < 1 || month > 12) return std::nullopt;
  return IndexOf(digits / 100, month);
}

std::string MonthText(int64_t index) {
  return fmt::format("{:04}-{:02}", index / 12, index % 12 + 1);
}

}  // namespace mavrel::application
