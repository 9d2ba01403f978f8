#pragma once

#include <string>
#include <string_view>

namespace mavrel::application::import {

// The most cells a header or a row may have.
inline constexpr size_t kMaxColumns = 200;

// Bills pad their cells with spaces and tabs.
inline std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t begin = s.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kSpace) - begin + 1);
}

// The first `bytes` bytes of `cell` or fewer, ending at a UTF-8 character
// boundary.
inline std::string_view CutAtCharacter(std::string_view cell, size_t bytes) {
  if (cell.size() <= bytes) return cell;
  while (bytes > 0 && (static_cast<unsigned char>(cell[bytes]) & 0xC0) == 0x80) --bytes;
  return cell.substr(0, bytes);
}

// The first `characters` UTF-8 characters of `cell`, or all of it.
inline std::string_view FirstCharacters(std::string_view cell, size_t characters) {
  size_t at = 0;
  for (size_t seen = 0; at < cell.size(); ++at) {
    if ((static_cast<unsigned char>(cell[at]) & 0xC0) != 0x80 && seen++ == characters) break;
  }
  return cell.substr(0, at);
}

// A cell as quoted in a reason: cut to 60 bytes when long.
inline std::string Shown(std::string_view cell) {
  constexpr size_t kShownCellBytes = 60;
  if (cell.size() <= kShownCellBytes) return std::string(cell);
  return std::string(CutAtCharacter(cell, kShownCellBytes)) + "…";
}

}  // namespace mavrel::application::import
