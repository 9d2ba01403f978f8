#pragma once

#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace mavrel::application::import {

// What a column of a table of no known layout holds.
enum class ColumnRole { kIgnore, kTime, kAmount, kType, kCategory, kNote, kAccount };

// Reads roles written as "time,amount,type,category,note,account" with "-"
// for a column to ignore. Time and amount must occur once each, type,
// category and account (the way a row was paid) at most once; note may
// occur several times (joined by spaces). The error text says what is
// wrong.
base::Result<std::vector<ColumnRole>> ParseColumnRoles(std::string_view text);

// The cells a row must have: up to the last column that is not ignored.
size_t NeededCells(const std::vector<ColumnRole>& roles);

}  // namespace mavrel::application::import
