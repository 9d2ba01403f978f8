#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/entity/money.hpp"

namespace mavrel::application::import {

// Reads an amount in yuan as whole fen, exactly and without floating point:
// an optional sign, an optional currency mark (¥ or ￥, before or after the
// sign), digits with optional thousands commas, and at most two decimals.
// "12.5" is 1250, "-¥1,234.56" is -123456. nullopt for anything else or an
// amount beyond the cap of every entry (kMaxAmountFen).
std::optional<int64_t> ParseYuan(std::string_view text);

}  // namespace mavrel::application::import
