#include "application/import/neutral_moves.hpp"

#include "application/import/yuan.hpp"

namespace mavrel::application::import {
namespace {

// Where a side of a move is named: the payment column, the other side the
// row names, or the wallet the kind itself names.
enum class Side { kPayment, kCounterpart, kWallet };

struct MoveKind {
  std::string_view text;  // held by the row's kind or item
  Side from;
  Side to;
  std::string_view wallet;  // the wallet a Side::kWallet side is
};

// Tried in order: the moves out of a savings product come before the wider
// texts they also hold. Money leaves the paying account: a withdrawal
// leaves the wallet for the card the row names, a top-up leaves the card it
// was paid with for the wallet, a repayment leaves the paying account for
// the card, a move into a savings product leaves the paying account. A move
// out of one arrives where the row says (WeChat's counterparty, Alipay's
// payment column, which names the balance it went to).
constexpr MoveKind kMoveKinds[] = {
    {"零钱通转出", Side::kWallet, Side::kCounterpart, "零钱通"},
    {"余额宝-转出", Side::kWallet, Side::kPayment, "余额宝"},
    {"余额宝转出", Side::kWallet, Side::kPayment, "余额宝"},
    {"转入零钱通", Side::kPayment, Side::kWallet, "零钱通"},
    {"余额宝", Side::kPayment, Side::kWallet, "余额宝"},
    {"零钱提现", Side::kWallet, Side::kCounterpart, "零钱"},
    {"零钱充值", Side::kPayment, Side::kWallet, "零钱"},
    {"提现", Side::kPayment, Side::kCounterpart, ""},
    {"充值", Side::kPayment, Side::kWallet, "余额"},
    {"还款", Side::kPayment, Side::kCounterpart, ""},
};

// Yields of a savings product name it too, but bring money in from outside.
constexpr std::string_view kNotMoves[] = {"收益"};

bool Holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

const MoveKind* FindKind(std::string_view kind, std::string_view item) {
  for (const std::string_view text : {kind, item}) {
    for (const std::string_view not_move : kNotMoves) {
      if (Holds(text, not_move)) return nullptr;
    }
    for (const MoveKind& k : kMoveKinds) {
      if (Holds(text, k.text)) return &k;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<MoveSides> FindMoveSides(std::string_view kind, std::string_view item,
                                       std::string_view payment, std::string_view counterpart) {
  const MoveKind* k = FindKind(kind, item);
  if (!k) return std::nullopt;
  const auto text = [&](Side side) -> std::string {
    switch (side) {
      case Side::kPayment:
        return std::string(payment);
      case Side::kCounterpart:
        return std::string(counterpart);
      case Side::kWallet:
        break;
    }
    return std::string(k->wallet);
  };
  return MoveSides{text(k->from), text(k->to)};
}

int64_t ReadServiceFee(std::string_view remark) {
  constexpr std::string_view kFee = "服务费";
  const size_t at = remark.find(kFee);
  if (at == std::string_view::npos) return 0;
  const std::string_view amount = remark.substr(at + kFee.size());
  // The amount runs to the first space or punctuation after it.
  const size_t end = amount.find_first_of(" ,;)");
  const auto fen = ParseYuan(amount.substr(0, end));
  return fen && *fen > 0 ? *fen : 0;
}

}  // namespace mavrel::application::import
