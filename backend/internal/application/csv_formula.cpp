/*
 * Escapes and unescapes text cells around one shared test of the first character, which keeps the
 * two exact inverses.
 */
#include "application/csv_formula.hpp"

namespace mavrel::application {
namespace {

constexpr std::string_view kFormulaLeads = "=+-@\t\r'";

bool StartsLikeFormula(std::string_view text) {
  return !text.empty() && kFormulaLeads.find(text.front()) != std::string_view::npos;
}

}  // namespace

std::string EscapeFormula(std::string_view text) {
  if (!StartsLikeFormula(text)) return std::string(text);
  std::string out = "'";
  out += text;
  return out;
}

std::string_view UnescapeFormula(std::string_view cell) {
  // "'=x" loses its quote; "'x" keeps it, because EscapeFormula never produces that cell.
  if (cell.size() >= 2 && cell.front() == '\'' && StartsLikeFormula(cell.substr(1))) {
    return cell.substr(1);
  }
  return cell;
}

}  // namespace mavrel::application
