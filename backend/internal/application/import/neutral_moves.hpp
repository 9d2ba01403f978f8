#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/import/wall_time.hpp"

namespace mavrel::application::import {

// The two accounts a neutral bill row moves money between, by the texts the
// person maps to accounts.
struct MoveSides {
  std::string from;
  std::string to;
};

// The sides of a bill row that is neither income nor expense, read from its
// kind (WeChat 交易类型, Alipay 交易分类) or, failing that, its item, with
// `payment` the payment column's text and `counterpart` the other side the
// row names (its counterparty, else its item): withdrawals, top-ups, card
// repayments and moves into or out of a wallet's savings product. A kind
// that names a wallet (零钱提现 leaves 零钱) takes that name for its side.
// nullopt for any other neutral row (a refund, a yield), which is no move
// between the person's own accounts.
std::optional<MoveSides> FindMoveSides(std::string_view kind, std::string_view item,
                                       std::string_view payment, std::string_view counterpart);

// The service fee a bill's remark names ("服务费¥0.10" is 10), or 0 when it
// names none or one that cannot be read.
int64_t ReadServiceFee(std::string_view remark);

// A neutral bill row that moves money between two of the person's own
// accounts, as read from the file.
struct NeutralRow {
  int64_t line = 0;
  int64_t amount = 0;  // fen, > 0
  int64_t fee = 0;     // fen, >= 0, spent from the source
  WallTime happened_at;
  std::string payment;  // the payment column's text
  MoveSides sides;
  std::string note;
  std::string key;  // what tells this row from every other of its layout
};

}  // namespace mavrel::application::import
