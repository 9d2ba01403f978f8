/*
 * Translates the recurring rules' enumerations and times of day to and from text. Each enumeration
 * has one table that Parse and Name search in opposite directions, so a value added to an
 * enumeration needs a row in its table to be read or written. Times of day are held as minutes
 * after midnight, 0 to 1439.
 */
#include "domain/entity/recurring_rule.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace mavrel::domain::entity {
namespace {

// Each value beside its name; one table per enumeration, read both ways.
template <class E, size_t N>
using Names = std::array<std::pair<E, std::string_view>, N>;

// These names are the stored form, so changing one would make the rows already written with it
// fail to parse.
constexpr Names<RepeatUnit, 4> kUnits = {{{RepeatUnit::kDay, "day"},
                                          {RepeatUnit::kWeek, "week"},
                                          {RepeatUnit::kMonth, "month"},
                                          {RepeatUnit::kYear, "year"}}};
constexpr Names<RuleMode, 2> kModes = {
    {{RuleMode::kAuto, "auto"}, {RuleMode::kConfirm, "confirm"}}};
constexpr Names<OccurrenceState, 3> kStates = {{{OccurrenceState::kWritten, "written"},
                                                {OccurrenceState::kSkipped, "skipped"},
                                                {OccurrenceState::kPending, "pending"}}};

template <class E, size_t N>
std::optional<E> Parse(const Names<E, N>& names, std::string_view text) {
  for (const auto& [value, name] : names) {
    if (name == text) return value;
  }
  return std::nullopt;
}

template <class E, size_t N>
std::string_view Name(const Names<E, N>& names, E value) {
  for (const auto& [v, name] : names) {
    if (v == value) return name;
  }
  // Reached only by a value that has no row in its table; the caller then gets an empty name,
  // which Parse would refuse.
  return {};
}

}  // namespace

std::optional<RepeatUnit> ParseRepeatUnit(std::string_view text) { return Parse(kUnits, text); }
std::string_view RepeatUnitName(RepeatUnit unit) { return Name(kUnits, unit); }
std::optional<RuleMode> ParseRuleMode(std::string_view text) { return Parse(kModes, text); }
std::string_view RuleModeName(RuleMode mode) { return Name(kModes, mode); }
std::optional<int> ParseTimeOfDay(std::string_view text) {
  // Indexes without a bounds check. The condition below tests the size first and stops there on a
  // mismatch, so shorter text is never indexed.
  const auto digit = [&](size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  if (text.size() != 5 || text[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) {
    return std::nullopt;
  }
  const int hour = (text[0] - '0') * 10 + (text[1] - '0');
  const int minute = (text[3] - '0') * 10 + (text[4] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  // "09:05" gives 9 * 60 + 5 = 545, and the largest result is 1439, for "23:59".
  return hour * 60 + minute;
}

std::string FormatTimeOfDay(int minute_of_day) {
  // Expects 0 to 1439. A value of 1440 would be written as "24:00", which ParseTimeOfDay refuses.
  return fmt::format("{:02d}:{:02d}", minute_of_day / 60, minute_of_day % 60);
}

std::optional<OccurrenceState> ParseOccurrenceState(std::string_view text) {
  return Parse(kStates, text);
}
std::string_view OccurrenceStateName(OccurrenceState state) { return Name(kStates, state); }

}  // namespace mavrel::domain::entity
