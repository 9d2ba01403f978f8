#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mavrel::application::dto {

// The JSON body of a request that creates or changes a recurring rule, as
// sent; the use case reads and checks every field.
struct RecurringInput {
  std::string type;                   // "type": "income" or "expense"
  int64_t amount = 0;                 // "amount": fen
  int64_t category_id = 0;            // "category_id"
  std::optional<int64_t> account_id;  // "account_id"; absent when left out or null
  std::string note;                   // "note"
  std::string start_date;             // "start_date": YYYY-MM-DD
  int64_t every = 1;                  // "every": 1..366
  std::string unit;                   // "unit": day, week, month or year
  std::string end_date;               // "end_date": YYYY-MM-DD; empty when left out or null
  std::optional<int64_t> count;       // "count"; absent when left out or null
  std::string mode = "auto";          // "mode": auto or confirm
  std::string time = "09:00";         // "time": the entries' local time of day, HH:MM
};

// The JSON body of a confirmation of a pending date; may be left out.
struct ConfirmInput {
  std::optional<int64_t> amount;  // "amount": fen; the rule's amount when absent
};

}  // namespace mavrel::application::dto
