/*
 * Writes an import's preview and its outcome as JSON. The preview overload writes each top-level
 * key itself and calls a helper that must append exactly one value for it; AppendPossibleDuplicate
 * differs in writing its own keys into the open entry. The skipped and error lists call spill
 * after each element, so a long preview need not be held in one string.
 */
#include "interfaces/codec/import_answers.hpp"

#include "interfaces/codec/json_members.hpp"

namespace mavrel::interfaces::codec {
namespace {

void AppendTexts(JsonWriter& json, const std::vector<std::string>& texts) {
  json.BeginArray();
  for (const std::string& text : texts) json.String(text);
  json.EndArray();
}

// The log is walked with a callback, one issue at a time. Spill runs after a finished object,
// while the array is still open, so the text handed on is a fragment and not yet valid JSON by
// itself. An empty function is skipped, because calling it would throw.
void AppendIssues(JsonWriter& json, const application::import::IssueLog& issues,
                  const std::function<void()>& spill) {
  json.BeginArray();
  issues.ForEach([&](int64_t line, std::string_view reason) {
    AppendObject(json, {Member("line", line), Member("reason", reason)});
    if (spill) spill();
  });
  json.EndArray();
}

// The stored entry of another source the entry resembles, and what an
// import does with it unless told: "skip" for the same order number, "ask"
// (kept) for the rest; both null when it resembles none.
void AppendPossibleDuplicate(JsonWriter& json, const application::PlannedEntry& e) {
  // Needs an object already open, as AppendEntries provides. Both branches write both keys, so a
  // client finds them on every entry.
  json.Key("possible_duplicate");
  if (!e.possible_duplicate) {
    json.Null();
    json.Key("duplicate_choice");
    json.Null();
    return;
  }
  const auto& d = *e.possible_duplicate;
  AppendObject(json, {Member("id", d.id), Member("happened_at", d.happened_at),
                      Member("amount", d.amount), Member("note", d.note)});
  AppendMembers(json, {Member("duplicate_choice", d.same_order ? "skip" : "ask")});
}

// The bill's own spending line beside what the plan counts: null when the
// bill has none.
void AppendSummary(JsonWriter& json, const application::ImportPlan& plan) {
  // The caller has already written the key, so null has to be written here rather than nothing.
  if (!plan.bill_summary) return json.Null();
  const auto& bill = *plan.bill_summary;
  // "agrees" compares amounts alone. A bill with 12 payments totalling 5000 agrees with a plan
  // counting 11 entries totalling 5000; the two counts are there for the reader to compare.
  AppendObject(json, {Member("count", bill.count), Member("amount", bill.amount),
                      Member("counted_count", plan.counted.count),
                      Member("counted_amount", plan.counted.amount),
                      Member("agrees", bill.amount == plan.counted.amount)});
}

// The plan's first entries, each as the preview shows it.
void AppendEntries(JsonWriter& json, const application::ImportPlan& plan) {
  json.BeginArray();
  for (const application::PlannedEntry& e : plan.entries) {
    // While the category is still to be created, the entry has no usable id, so null is sent and
    // the name in "category" identifies it.
    const JsonValue category_id = e.new_category ? JsonValue::Null() : e.txn.category_id;
    json.BeginObject();
    AppendMembers(
        json, {Member("line", e.line), Member("type", e.txn.type), Member("amount", e.txn.amount),
               Member("category", e.category), Member("category_id", category_id),
               Member("note", e.txn.note), Member("happened_at", e.txn.happened_at),
               Member("duplicate", e.duplicate), Member("rule_id", e.rule_id)});
    // Must come before EndObject, since it adds its keys to this entry's object.
    AppendPossibleDuplicate(json, e);
    json.EndObject();
  }
  json.EndArray();
}

// Texts of the file with their rows.
void AppendTextCounts(JsonWriter& json, const std::vector<application::TextCount>& counts) {
  json.BeginArray();
  for (const application::TextCount& c : counts) {
    AppendObject(json, {Member("text", c.text), Member("rows", c.rows)});
  }
  json.EndArray();
}

// The plan's first transfers.
void AppendTransfers(JsonWriter& json, const application::ImportPlan& plan) {
  json.BeginArray();
  for (const application::PlannedTransfer& t : plan.transfers) {
    AppendObject(json, {Member("line", t.line), Member("from_account_id", t.from_account_id),
                        Member("to_account_id", t.to_account_id), Member("amount", t.amount),
                        Member("fee", t.fee), Member("note", t.note),
                        Member("happened_at", t.happened_at), Member("duplicate", t.duplicate)});
  }
  json.EndArray();
}

}  // namespace

void AppendJson(JsonWriter& json, const application::ImportPlan& plan,
                const std::function<void()>& spill) {
  json.BeginObject();
  json.Key("layout");
  json.String(application::import::LayoutName(plan.layout));
  json.Key("header");
  AppendTexts(json, plan.header);
  json.Key("sample");
  json.BeginArray();
  // A sample row is an array of its cells, which makes "sample" an array of arrays.
  for (const auto& row : plan.sample) AppendTexts(json, row);
  json.EndArray();
  json.Key("entries");
  AppendEntries(json, plan);
  json.Key("entry_count");
  // Comes from the plan, not from the array above, which holds just the first entries; a client
  // needs it to know how many there are in total. "transfer_count" does the same for the
  // transfers.
  json.Int(plan.entry_count);
  json.Key("importable");
  json.Int(plan.importable);
  json.Key("skipped");
  // The two issue lists are the ones given spill; the lists of entries and transfers are written
  // without it.
  AppendIssues(json, plan.skipped, spill);
  json.Key("errors");
  AppendIssues(json, plan.errors, spill);
  json.Key("new_categories");
  json.BeginArray();
  for (const application::NewCategory& c : plan.new_categories) {
    AppendObject(json, {Member("name", c.name), Member("type", c.type)});
  }
  json.EndArray();
  json.Key("duplicates");
  json.Int(plan.duplicates);
  json.Key("bill_summary");
  AppendSummary(json, plan);
  json.Key("possible_duplicates");
  json.Int(plan.possible_duplicates);
  json.Key("rules_version");
  json.Int(plan.rules_version);
  json.Key("payment_methods");
  AppendTextCounts(json, plan.payment_methods);
  json.Key("counterparts");
  AppendTextCounts(json, plan.counterparts);
  json.Key("transfers");
  AppendTransfers(json, plan);
  json.Key("transfer_count");
  json.Int(plan.transfer_count);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const application::ImportOutcome& outcome) {
  // "transfers_created" is left out when it has no value, while the other three counts are written
  // even at zero.
  AppendObject(json, {Member("entries_created", outcome.entries_created),
                      Member("categories_created", outcome.categories_created),
                      Member("rows_skipped", outcome.rows_skipped),
                      Member("transfers_created", OrOmitted(outcome.transfers_created))});
}

}  // namespace mavrel::interfaces::codec
