#include "interfaces/codec/import_answers.hpp"

namespace mavrel::interfaces::codec {
namespace {

void AppendTexts(JsonWriter& json, const std::vector<std::string>& texts) {
  json.BeginArray();
  for (const std::string& text : texts) json.String(text);
  json.EndArray();
}

void AppendIssues(JsonWriter& json, const application::import::IssueLog& issues,
                  const std::function<void()>& spill) {
  json.BeginArray();
  issues.ForEach([&](int64_t line, std::string_view reason) {
    json.BeginObject();
    json.Key("line");
    json.Int(line);
    json.Key("reason");
    json.String(reason);
    json.EndObject();
    if (spill) spill();
  });
  json.EndArray();
}

// The stored entry of another source the entry resembles, and what an
// import does with it unless told: "skip" for the same order number, "ask"
// (kept) for the rest; both null when it resembles none.
void AppendPossibleDuplicate(JsonWriter& json, const application::PlannedEntry& e) {
  json.Key("possible_duplicate");
  if (!e.possible_duplicate) {
    json.Null();
    json.Key("duplicate_choice");
    json.Null();
    return;
  }
  const auto& d = *e.possible_duplicate;
  json.BeginObject();
  json.Key("id");
  json.Int(d.id);
  json.Key("happened_at");
  json.Time(d.happened_at);
  json.Key("amount");
  json.Int(d.amount);
  json.Key("note");
  json.String(d.note);
  json.EndObject();
  json.Key("duplicate_choice");
  json.String(d.same_order ? "skip" : "ask");
}

// The bill's own spending line beside what the plan counts: null when the
// bill has none.
void AppendSummary(JsonWriter& json, const application::ImportPlan& plan) {
  if (!plan.bill_summary) return json.Null();
  json.BeginObject();
  json.Key("count");
  json.Int(plan.bill_summary->count);
  json.Key("amount");
  json.Int(plan.bill_summary->amount);
  json.Key("counted_count");
  json.Int(plan.counted.count);
  json.Key("counted_amount");
  json.Int(plan.counted.amount);
  json.Key("agrees");
  json.Bool(plan.bill_summary->amount == plan.counted.amount);
  json.EndObject();
}

// The plan's first entries, each as the preview shows it.
void AppendEntries(JsonWriter& json, const application::ImportPlan& plan) {
  json.BeginArray();
  for (const application::PlannedEntry& e : plan.entries) {
    json.BeginObject();
    json.Key("line");
    json.Int(e.line);
    json.Key("type");
    json.String(e.txn.type);
    json.Key("amount");
    json.Int(e.txn.amount);
    json.Key("category");
    json.String(e.category);
    json.Key("category_id");
    if (e.new_category) {
      json.Null();
    } else {
      json.Int(e.txn.category_id);
    }
    json.Key("note");
    json.String(e.txn.note);
    json.Key("happened_at");
    json.Time(e.txn.happened_at);
    json.Key("duplicate");
    json.Bool(e.duplicate);
    json.Key("rule_id");
    if (e.rule_id) {
      json.Int(*e.rule_id);
    } else {
      json.Null();
    }
    AppendPossibleDuplicate(json, e);
    json.EndObject();
  }
  json.EndArray();
}

// Texts of the file with their rows.
void AppendTextCounts(JsonWriter& json, const std::vector<application::TextCount>& counts) {
  json.BeginArray();
  for (const application::TextCount& c : counts) {
    json.BeginObject();
    json.Key("text");
    json.String(c.text);
    json.Key("rows");
    json.Int(c.rows);
    json.EndObject();
  }
  json.EndArray();
}

// The plan's first transfers.
void AppendTransfers(JsonWriter& json, const application::ImportPlan& plan) {
  json.BeginArray();
  for (const application::PlannedTransfer& t : plan.transfers) {
    json.BeginObject();
    json.Key("line");
    json.Int(t.line);
    json.Key("from_account_id");
    json.Int(t.from_account_id);
    json.Key("to_account_id");
    json.Int(t.to_account_id);
    json.Key("amount");
    json.Int(t.amount);
    json.Key("fee");
    json.Int(t.fee);
    json.Key("note");
    json.String(t.note);
    json.Key("happened_at");
    json.Time(t.happened_at);
    json.Key("duplicate");
    json.Bool(t.duplicate);
    json.EndObject();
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
  for (const auto& row : plan.sample) AppendTexts(json, row);
  json.EndArray();
  json.Key("entries");
  AppendEntries(json, plan);
  json.Key("entry_count");
  json.Int(plan.entry_count);
  json.Key("importable");
  json.Int(plan.importable);
  json.Key("skipped");
  AppendIssues(json, plan.skipped, spill);
  json.Key("errors");
  AppendIssues(json, plan.errors, spill);
  json.Key("new_categories");
  json.BeginArray();
  for (const application::NewCategory& c : plan.new_categories) {
    json.BeginObject();
    json.Key("name");
    json.String(c.name);
    json.Key("type");
    json.String(c.type);
    json.EndObject();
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
  json.BeginObject();
  json.Key("entries_created");
  json.Int(outcome.entries_created);
  json.Key("categories_created");
  json.Int(outcome.categories_created);
  json.Key("rows_skipped");
  json.Int(outcome.rows_skipped);
  if (outcome.transfers_created) {
    json.Key("transfers_created");
    json.Int(*outcome.transfers_created);
  }
  json.EndObject();
}

}  // namespace mavrel::interfaces::codec
