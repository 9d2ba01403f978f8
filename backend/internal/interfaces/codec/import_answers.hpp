#pragma once

#include <functional>

#include "application/import_app.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::codec {

// The preview of an import:
// {"layout", "header", "sample", "entries": [{"line", "type", "amount",
// "category", "category_id" (null while new), "note", "happened_at",
// "duplicate"}] (the first ImportPlan::kShownEntries), "entry_count",
// "importable", "skipped": [{"line", "reason"}], "errors": [...],
// "new_categories": [{"name", "type"}], "duplicates", …, "payment_methods"
// and "counterparts": [{"text", "rows"}], "transfers": [{"line",
// "from_account_id", "to_account_id", "amount", "fee", "note",
// "happened_at", "duplicate"}] (the first ImportPlan::kShownEntries),
// "transfer_count"}.
// `spill`, when given, is called between elements of the lists, where the
// caller may hand on and clear what the writer's string holds so far.
void AppendJson(JsonWriter& json, const application::ImportPlan& plan,
                const std::function<void()>& spill = nullptr);
// What an import did: {"entries_created", "categories_created", "rows_skipped"},
// then "transfers_created" when payment texts were mapped to accounts.
void AppendJson(JsonWriter& json, const application::ImportOutcome& outcome);

}  // namespace mavrel::interfaces::codec
