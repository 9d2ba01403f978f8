/*
 * Turns the person's comma-separated list of column meanings into one role per table column, in
 * order, and rejects lists with missing or repeated roles.
 */
#include "application/import/column_roles.hpp"

#include <fmt/format.h>

#include "application/import/cells.hpp"

namespace mavrel::application::import {

base::Result<std::vector<ColumnRole>> ParseColumnRoles(std::string_view text) {
  std::vector<ColumnRole> roles;
  int times = 0, amounts = 0, types = 0, categories = 0, accounts = 0;
  while (true) {
    const size_t comma = text.find(',');
    // Without a comma, substr(0, npos) takes the whole rest, so the last name goes through the
    // same branches before the loop ends.
    const std::string_view name = Trim(text.substr(0, comma));
    if (name == "time") {
      roles.push_back(ColumnRole::kTime);
      ++times;
    } else if (name == "amount") {
      roles.push_back(ColumnRole::kAmount);
      ++amounts;
    } else if (name == "type") {
      roles.push_back(ColumnRole::kType);
      ++types;
    } else if (name == "category") {
      roles.push_back(ColumnRole::kCategory);
      ++categories;
    } else if (name == "account") {
      roles.push_back(ColumnRole::kAccount);
      ++accounts;
    } else if (name == "note") {
      roles.push_back(ColumnRole::kNote);
    } else if (name == "-" || name.empty()) {
      // An empty name still takes a place: "time,,amount" puts the amount at index 2. Skipping it
      // would shift the roles after it.
      roles.push_back(ColumnRole::kIgnore);
    } else {
      return base::Fail(base::Error::New(fmt::format("未知的列含义: {}", Shown(name))));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Empty text ends up here too, as a single ignored column.
  if (times != 1 || amounts != 1) {
    return base::Fail(base::Error::New("须指定一列时间和一列金额"));
  }
  if (types > 1 || categories > 1) {
    return base::Fail(base::Error::New("类型和分类各最多一列"));
  }
  if (accounts > 1) return base::Fail(base::Error::New("账户最多一列"));
  return roles;
}

// For "time,-,amount,-" this is 3: the ignored column in the middle counts, the trailing one does
// not.
size_t NeededCells(const std::vector<ColumnRole>& roles) {
  size_t n = roles.size();
  while (n > 0 && roles[n - 1] == ColumnRole::kIgnore) --n;
  return n;
}

}  // namespace mavrel::application::import
