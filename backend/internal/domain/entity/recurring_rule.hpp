#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/entity/calendar_date.hpp"
#include "domain/entity/entry_type.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// The step of a repeat: every `every` days, weeks, months or years.
enum class RepeatUnit { kDay, kWeek, kMonth, kYear };
// Whether a due entry is written at once or held for the person to decide.
enum class RuleMode { kAuto, kConfirm };

// The stored and JSON forms: "day", "week", "month", "year"; "auto", "confirm".
std::optional<RepeatUnit> ParseRepeatUnit(std::string_view text);
std::string_view RepeatUnitName(RepeatUnit unit);
std::optional<RuleMode> ParseRuleMode(std::string_view text);
std::string_view RuleModeName(RuleMode mode);

// When a rule falls: its n-th date (n from 0) is start advanced by
// n * every units, never past `end` and for fewer than `count` dates.
struct Schedule {
  CalendarDate start;
  int64_t every = 1;  // 1..366
  RepeatUnit unit = RepeatUnit::kMonth;
  std::optional<CalendarDate> end;  // the last day a date may fall on
  std::optional<int64_t> count;     // how many dates there are at most; >= 1
};

// A rule that writes an entry on each date of its schedule.
struct RecurringRule {
  int64_t id = 0;  // row id; 0 until the repository's Create sets it
  EntryType type = EntryType::kExpense;
  int64_t amount = 0;  // whole fen, within the cap
  int64_t category_id = 0;
  std::optional<int64_t> account_id;
  std::string note;
  Schedule schedule;
  RuleMode mode = RuleMode::kAuto;
  int minute_of_day = 9 * 60;  // the entries' local time of day; 09:00 unless set
  Time created_at;
  Time updated_at;
};

// Reads exactly "HH:MM" (00:00–23:59) as minutes after midnight; nullopt
// for anything else. FormatTimeOfDay writes that form.
std::optional<int> ParseTimeOfDay(std::string_view text);
std::string FormatTimeOfDay(int minute_of_day);

// What became of one date of a rule.
enum class OccurrenceState { kWritten, kSkipped, kPending };

// The stored form: "written", "skipped", "pending".
std::optional<OccurrenceState> ParseOccurrenceState(std::string_view text);
std::string_view OccurrenceStateName(OccurrenceState state);

}  // namespace mavrel::domain::entity
