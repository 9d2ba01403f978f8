/*
 * Converts times between an instant with its offset, civil fields and RFC 3339 text. A Time holds
 * UTC seconds and nanoseconds beside the offset it is read in; ToCivil adds that offset and
 * FromCivil subtracts it, so they undo each other. Both formatters share FormatWithFraction and
 * differ only in whether the fraction is written. ParseRfc3339 takes the fixed part first, then
 * the optional fraction and the offset, moving one position along the text.
 */
#include "domain/entity/time.hpp"

#include <fmt/format.h>

namespace mavrel::domain::entity {
namespace {

// Appends `value`, 0 <= value < 10^width, as exactly `width` digits.
void AppendDigits(std::string& out, int64_t value, int width) {
  // Holds nine digits, the most a caller asks for (nanoseconds); a larger width would write past
  // the array.
  char digits[9];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<size_t>(width));
}

// Times are written once per field of every entry listed: digits are put
// down by hand rather than through a format string. A year past four digits
// or an offset past two hours' digits never comes from a parsed text; fmt
// writes those alike.
std::string FormatWithFraction(const Time& t, bool fraction) {
  const CivilTime c = ToCivil(t);
  const int32_t abs_offset = t.offset_seconds < 0 ? -t.offset_seconds : t.offset_seconds;
  std::string out;
  // Room for the longest ordinary form: 19 characters of date and time, 10 of fraction and 6 of
  // offset.
  out.reserve(35);
  if (c.year >= 0 && c.year <= 9999) {
    AppendDigits(out, c.year, 4);
  } else {
    out += fmt::format("{:04d}", c.year);
  }
  out += '-';
  AppendDigits(out, c.month, 2);
  out += '-';
  AppendDigits(out, c.day, 2);
  out += 'T';
  AppendDigits(out, c.hour, 2);
  out += ':';
  AppendDigits(out, c.minute, 2);
  out += ':';
  AppendDigits(out, c.second, 2);
  // The nonzero test also guarantees that the loop stripping trailing zeros stops at some digit:
  // 500000000 ends as ".5".
  if (fraction && t.nanos != 0) {
    std::string digits;
    AppendDigits(digits, t.nanos, 9);
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  // A zero offset is written as Z, so a text parsed with "+00:00" comes back with "Z".
  if (t.offset_seconds == 0) {
    out += 'Z';
  } else if (abs_offset / 3600 < 100) {
    out += t.offset_seconds < 0 ? '-' : '+';
    AppendDigits(out, abs_offset / 3600, 2);
    out += ':';
    // An offset of 20700 seconds gives 5 hours and 345 % 60 = 45 minutes, written "+05:45".
    AppendDigits(out, abs_offset / 60 % 60, 2);
  } else {
    out += fmt::format("{}{:02d}:{:02d}", t.offset_seconds < 0 ? '-' : '+', abs_offset / 3600,
                       abs_offset / 60 % 60);
  }
  return out;
}

// Reads exactly `width` decimal digits at `pos`.
bool Digits(std::string_view s, size_t pos, size_t width, int* out) {
  // The length is checked here, so ParseRfc3339 may pass a position at or past the end; `out` is
  // written only on success.
  if (pos + width > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

CivilTime ToCivil(const Time& t) {
  return base::CivilFromSeconds(t.unix_seconds + t.offset_seconds);
}

Time FromCivil(const CivilTime& c, int32_t nanos, int32_t offset_seconds) {
  return Time{base::SecondsFromCivil(c) - offset_seconds, nanos, offset_seconds};
}

std::string FormatStored(const Time& t) { return FormatWithFraction(t, false); }

std::string FormatJson(const Time& t) { return FormatWithFraction(t, true); }

base::Result<Time> ParseRfc3339(std::string_view s) {
  auto bad = [&] {
    return base::Fail(
        base::Error::New(fmt::format("parsing time \"{}\": not an RFC 3339 time", s)));
  };
  CivilTime c;
  int year = 0;
  // The order matters: the size test comes before the first direct index, and the || chain stops
  // at the first failure, so s[4] to s[16] are read only when they exist.
  if (!Digits(s, 0, 4, &year) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, &c.month) ||
      s[7] != '-' || !Digits(s, 8, 2, &c.day) || (s[10] != 'T' && s[10] != 't') ||
      !Digits(s, 11, 2, &c.hour) || s[13] != ':' || !Digits(s, 14, 2, &c.minute) || s[16] != ':' ||
      !Digits(s, 17, 2, &c.second)) {
    return bad();
  }
  c.year = year;
  // A second of 60 is refused, so a leap second does not parse.
  if (!base::IsValidDate(c.year, c.month, c.day) || c.hour > 23 || c.minute > 59 || c.second > 59) {
    return bad();
  }
  size_t pos = 19;
  int32_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t digits = 0;
    // RFC 3339 puts no bound on the fraction's digits; past nanoseconds they
    // are dropped.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (digits < 9) nanos = nanos * 10 + (s[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return bad();
    // Scales a short fraction to nanoseconds: ".25" leaves 25 after two digits, and seven more
    // factors of ten make it 250000000.
    for (size_t i = digits; i < 9; ++i) nanos *= 10;
  }
  int32_t offset = 0;
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh = 0;
    int om = 0;
    if (!Digits(s, pos + 1, 2, &oh) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
        !Digits(s, pos + 4, 2, &om) || oh > 23 || om > 59) {
      return bad();
    }
    // "-05:30" gives -(18000 + 1800) = -19800 seconds.
    offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return bad();
  }
  // Anything left after the offset makes the whole text invalid.
  if (pos != s.size()) return bad();
  return FromCivil(c, nanos, offset);
}

}  // namespace mavrel::domain::entity
