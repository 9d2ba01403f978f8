#include "domain/entity/recurring_rule.hpp"

#include <array>
#include <utility>

namespace mavrel::domain::entity {
namespace {

// Each value beside its name; one table per enumeration, read both ways.
template <class E, size_t N>
using Names = std::array<std::pair<E, std::string_view>, N>;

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
  return {};
}

}  // namespace

std::optional<RepeatUnit> ParseRepeatUnit(std::string_view text) { return Parse(kUnits, text); }
std::string_view RepeatUnitName(RepeatUnit unit) { return Name(kUnits, unit); }
std::optional<RuleMode> ParseRuleMode(std::string_view text) { return Parse(kModes, text); }
std::string_view RuleModeName(RuleMode mode) { return Name(kModes, mode); }
std::optional<OccurrenceState> ParseOccurrenceState(std::string_view text) {
  return Parse(kStates, text);
}
std::string_view OccurrenceStateName(OccurrenceState state) { return Name(kStates, state); }

}  // namespace mavrel::domain::entity
