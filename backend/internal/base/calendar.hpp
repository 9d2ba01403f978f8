#pragma once

#include <cstdint>

namespace mavrel::base {

// Calendar fields of a wall-clock reading.
struct CivilTime {
  int64_t year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day);
bool IsValidDate(int64_t year, int month, int day);
// The number of days of the month: 28 to 31.
int DaysInMonth(int64_t year, int month);

// The wall clock that reads `local_seconds` seconds after 1970-01-01 00:00:00.
CivilTime CivilFromSeconds(int64_t local_seconds);
// The seconds after 1970-01-01 00:00:00 at which the wall clock reads `c`.
int64_t SecondsFromCivil(const CivilTime& c);

}  // namespace mavrel::base
