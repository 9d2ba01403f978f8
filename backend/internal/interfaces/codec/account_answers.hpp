#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/account_app.hpp"
#include "application/net_worth_app.hpp"
#include "domain/entity/transfer.hpp"
#include "domain/repository/transfer_repository.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::codec {

// {"account_id": n, "at": "YYYY-MM-DD", "balance": fen}.
struct BalanceAtBody {
  int64_t account_id = 0;
  std::string at;
  int64_t balance = 0;
};

// The JSON forms of the accounts' answers. An account: its fields, then
// "balance", then on a credit account "owed", "available" (with a limit)
// and "statement" {start, end, due, amount} (with a statement day). A
// transfer: its fields with "fee" after "amount"; the page as {"items",
// "total"}.
void AppendJson(JsonWriter& json, const application::AccountView& view);
void AppendJson(JsonWriter& json, const domain::entity::Transfer& transfer);
void AppendJson(JsonWriter& json, const domain::repository::TransferPage& page);
void AppendJson(JsonWriter& json, const domain::entity::Adjustment& adjustment);
void AppendJson(JsonWriter& json, const application::NetWorthMonth& month);
void AppendJson(JsonWriter& json, const BalanceAtBody& body);

}  // namespace mavrel::interfaces::codec
