#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/import/layout.hpp"

namespace mavrel::application::import {

// Where a bill keeps what an entry needs.
struct BillColumns {
  size_t time = 0;
  size_t category = 0;
  size_t party = 0;
  size_t goods = 0;
  size_t direction = 0;
  size_t amount = 0;
  std::optional<size_t> status;      // Alipay: only "交易成功" rows are entries
  size_t needed = 0;                 // cells a row must have
  bool category_names_kind = false;  // WeChat: the category column is the kind of payment
};

// The bill whose header `header` is, with its columns; nullopt when it is
// no bill's header. Each bill layout is one row of a table of column names.
std::optional<std::pair<Layout, BillColumns>> FindBillLayout(
    const std::vector<std::string>& header);

}  // namespace mavrel::application::import
