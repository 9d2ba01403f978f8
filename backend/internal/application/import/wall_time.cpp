/*
 * Parses a date, with an optional time and UTC offset, by consuming the text from the front.
 * TakeNumber and Take each remove what they matched, so the rest of the text is the only parsing
 * state. The end is tested after the date, after the time and after the offset, so leftover
 * characters make the result nullopt.
 */
#include "application/import/wall_time.hpp"

namespace mavrel::application::import {
namespace {

// Reads `min`..`max` decimal digits at the front of `text`.
std::optional<int> TakeNumber(std::string_view& text, size_t min, size_t max) {
  // At most max digits are consumed and further ones stay in the text, where the next step refuses
  // them: "20245-01-01" gives 2024 and then finds "5" instead of a separator.
  size_t n = 0;
  int value = 0;
  while (n < text.size() && n < max && text[n] >= '0' && text[n] <= '9') {
    value = value * 10 + (text[n] - '0');
    ++n;
  }
  if (n < min) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool Take(std::string_view& text, char c) {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<WallTime> ParseWallTime(std::string_view text) {
  WallTime out;
  const auto year = TakeNumber(text, 4, 4);
  if (!year || text.empty()) return std::nullopt;
  const char sep = text[0];
  if (sep != '-' && sep != '/') return std::nullopt;
  text.remove_prefix(1);
  // Dashes demand two digits, slashes accept one, so "2024/5/1" is read and "2024-5-1" is not.
  const size_t min_digits = sep == '-' ? 2 : 1;
  const auto month = TakeNumber(text, min_digits, 2);
  if (!month || !Take(text, sep)) return std::nullopt;
  const auto day = TakeNumber(text, min_digits, 2);
  if (!day || !base::IsValidDate(*year, *month, *day)) return std::nullopt;
  out.civil.year = *year;
  out.civil.month = *month;
  out.civil.day = *day;
  if (text.empty()) return out;

  if (!Take(text, ' ') && !Take(text, 'T')) return std::nullopt;
  const auto hour = TakeNumber(text, 1, 2);
  if (!hour || !Take(text, ':')) return std::nullopt;
  const auto minute = TakeNumber(text, 2, 2);
  if (!minute) return std::nullopt;
  std::optional<int> second = 0;
  if (Take(text, ':')) {
    second = TakeNumber(text, 2, 2);
    if (!second) return std::nullopt;
    // A point must be followed by one to nine digits, whose value is dropped.
    if (Take(text, '.') && !TakeNumber(text, 1, 9)) return std::nullopt;
  }
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  out.civil.hour = *hour;
  out.civil.minute = *minute;
  out.civil.second = *second;
  if (text.empty()) return out;

  if (text == "Z") {
    out.offset_seconds = 0;
    return out;
  }
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  const int sign = text[0] == '-' ? -1 : 1;
  text.remove_prefix(1);
  const auto oh = TakeNumber(text, 2, 2);
  if (!oh || !Take(text, ':')) return std::nullopt;
  const auto om = TakeNumber(text, 2, 2);
  if (!om || !text.empty() || *oh > 23 || *om > 59) return std::nullopt;
  // The sign covers hours and minutes alike: "-05:30" is -(5 * 3600 + 30 * 60) = -19800.
  out.offset_seconds = sign * (*oh * 3600 + *om * 60);
  return out;
}

}  // namespace mavrel::application::import
