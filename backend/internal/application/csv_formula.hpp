#pragma once

#include <string>
#include <string_view>

namespace mavrel::application {

// Spreadsheets run a cell that begins with "=", "+", "-" or "@" as a
// formula, and some drop a leading TAB or CR first. A text cell that begins
// with one of these, or with "'" itself, is written with one leading "'",
// which spreadsheets show as plain text; the quote is in the set so that
// reading back (UnescapeFormula) is exact. Numbers and times are never
// escaped.
std::string EscapeFormula(std::string_view text);
// The text that EscapeFormula was given: one leading "'" is dropped when the
// character after it is in the set above; anything else stays as it is.
std::string_view UnescapeFormula(std::string_view cell);

}  // namespace mavrel::application
