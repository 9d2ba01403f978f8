/*
 * Previews a file of entries or imports it, with both built on Walk. Walk lets Begin load rules,
 * categories and layout, then plans each row, checks the entries against storage in batches and
 * hands them to a visitor. Preview's visitor counts and samples, while Import's keeps just the
 * offsets of the rows to write. Import then has Write read those rows again by offset and plan
 * them with the same planner, so the entries of a large file need not all be held in memory. One
 * Pass carries planner, layout, issues and counts through these steps.
 */
#include "application/import_app.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "application/errors.hpp"
#include "application/import/cells.hpp"
#include "application/import/import_file.hpp"
#include "application/seen_entries.hpp"

namespace mavrel::application {
namespace {

using domain::entity::Category;
using domain::entity::Time;
using domain::entity::Transaction;
using domain::repository::ImportEntry;
using domain::repository::Sameness;

// Rows are checked against storage, and written, this many at a time.
constexpr size_t kBatchRows = 256;

base::Error RowError(const import::RowIssue& issue) {
  return base::Error::Wrap(ErrImportRowUnreadable(),
                           fmt::format("第 {} 行: {}", issue.line, issue.reason));
}

// Most rows first, then by text.
std::vector<TextCount> ByRows(const std::map<std::string, int64_t, std::less<>>& counts) {
  // The map yields its texts in order and the stable sort keeps that order among equal counts:
  // a=2, b=5, c=2 becomes b, a, c.
  std::vector<TextCount> out;
  for (const auto& [text, rows] : counts) out.push_back({text, rows});
  std::stable_sort(out.begin(), out.end(),
                   [](const TextCount& a, const TextCount& b) { return a.rows > b.rows; });
  return out;
}

std::vector<std::string> Shown(std::vector<std::string> cells) {
  for (std::string& cell : cells) {
    // FirstCharacters gives the part to show, and its size in bytes is where the cell is cut.
    cell.resize(import::FirstCharacters(cell, import::kShownCellCharacters).size());
  }
  return cells;
}

}  // namespace

// keep_rows rescues only a possible duplicate with the same order; it overrides neither skip_rows
// nor skip_duplicates. A possible duplicate without the same order is imported unless its line is
// in skip_rows.
bool ImportChoices::Skips(const PlannedEntry& e) const {
  if (e.duplicate && skip_duplicates) return true;
  if (skip_rows.contains(e.line)) return true;
  return e.possible_duplicate && e.possible_duplicate->same_order && !keep_rows.contains(e.line);
}

// What one read of a file leaves behind besides its entries.
struct ImportApp::Pass {
  // Empty until Begin creates it. It must live as long as the pass, because entries refer to new
  // categories by their index in the planner's list.
  std::unique_ptr<EntryPlanner> planner;
  import::FileLayout layout;
  // Rows read in file order leave their issues in line order.
  import::IssueLog skipped;
  import::IssueLog errors;
  // Counts duplicates whether or not the choices skip them. An entry is counted here or under
  // possible duplicates, not both.
  int64_t duplicates = 0;
  int64_t possible_duplicates = 0;
  std::optional<import::BillSummary> summary;
  int64_t rules_version = 0;
  Sameness sameness = Sameness::kStoredTime;
  std::vector<PlannedTransfer> transfers;
  std::map<std::string, int64_t, std::less<>> neutral_payments;
  std::map<std::string, int64_t, std::less<>> counterparts;
};

ImportApp::ImportApp(const domain::repository::CategoryRepository& cat_repo,
                     const domain::repository::ImportRepository& import_repo,
                     const domain::repository::RuleRepository& rule_repo,
                     const domain::Clock& clock)
    : cat_repo_(cat_repo), import_repo_(import_repo), rule_repo_(rule_repo), clock_(clock) {}

// Prepares the pass before the first row is read. The layout is detected before the planner is
// made, since the planner takes the layout's name.
base::Error ImportApp::Begin(const base::Context& ctx, const ImportChoices& choices, Pass& pass,
                             import::CsvReader& csv) const {
  auto book = rule_repo_.List(ctx);
  if (!book) return book.error();
  pass.rules_version = book->version;
  // Choices made against one version of the rules are refused once the stored version differs.
  // Choices that name no version skip this test.
  if (choices.rules_version && *choices.rules_version != book->version) {
    return ErrImportRulesChanged();
  }
  auto categories = cat_repo_.List(ctx);
  if (!categories) return categories.error();
  pass.layout = import::DetectLayout(csv, choices.columns ? &*choices.columns : nullptr);
  pass.planner = std::make_unique<EntryPlanner>(
      std::move(*categories), choices.create_categories, clock_, std::move(book->rules),
      std::string(import::LayoutName(pass.layout.layout)));
  for (const CategoryMapping& m : choices.map) {
    if (auto err = pass.planner->Map(m.name, m.id, m.type)) return err;
  }
  pass.planner->MapAccounts(choices.accounts);
  if (pass.layout.header_too_wide) return ErrImportTooManyColumns();
  // An unclosed quote is logged as a row error instead of ending the pass, so Preview can still
  // show the file while Import refuses it.
  if (pass.layout.open_quote_line) pass.errors.Add(*pass.layout.open_quote_line, "引号未闭合");
  pass.summary = pass.layout.summary;
  pass.sameness =
      pass.layout.layout == import::Layout::kMavrel ? Sameness::kWallClock : Sameness::kStoredTime;
  return {};
}

// Marks the duplicates in one batch. Both lookups are given the entries in batch order, and their
// answers are read back by the same index.
base::Error ImportApp::CheckBatch(const base::Context& ctx, Pass& pass, SeenEntries& seen,
                                  std::vector<PlannedEntry>& batch) const {
  if (auto err = ctx.ErrorIfCancelled()) return err;
  std::vector<const Transaction*> txns;
  std::vector<const ImportEntry*> entries;
  for (const PlannedEntry& e : batch) {
    txns.push_back(&e.txn);
    entries.push_back(&e);
  }
  auto stored = import_repo_.FindStored(ctx, txns, pass.sameness);
  if (!stored) return stored.error();
  auto resembling =
      import_repo_.FindResembling(ctx, entries, import::LayoutName(pass.layout.layout));
  if (!resembling) return resembling.error();
  for (size_t i = 0; i < batch.size(); ++i) {
    // Insert runs before the stored answer is looked at. Inside the condition below it could be
    // short-circuited, and an entry already in storage would then not be remembered for later
    // rows.
    const bool first_time = seen.Insert(batch[i]);
    batch[i].duplicate = (*stored)[i] || !first_time;
    if (batch[i].duplicate) {
      ++pass.duplicates;
    } else if ((*resembling)[i]) {
      batch[i].possible_duplicate = std::move((*resembling)[i]);
      ++pass.possible_duplicates;
    }
  }
  return {};
}

// Marks transfers whose key is already stored or came earlier in this file; of two rows with one
// key, the first stays unmarked.
base::Error ImportApp::CheckTransfers(const base::Context& ctx, Pass& pass) const {
  if (pass.transfers.empty()) return {};
  std::vector<std::string> keys;
  for (const PlannedTransfer& t : pass.transfers) keys.push_back(t.key);
  auto stored =
      import_repo_.FindImportedTransfers(ctx, import::LayoutName(pass.layout.layout), keys);
  if (!stored) return stored.error();
  // The views point into the keys of pass.transfers, so that vector must not change while the set
  // is in use.
  std::set<std::string_view> seen;
  for (size_t i = 0; i < pass.transfers.size(); ++i) {
    const bool first_time = seen.insert(pass.transfers[i].key).second;
    pass.transfers[i].duplicate = (*stored)[i] || !first_time;
  }
  return {};
}

// Entries reach the visitor in file order, but only once their batch has been checked. Transfers
// are collected in the pass and checked together at the end.
base::Error ImportApp::Walk(const base::Context& ctx, std::string_view text,
                            const ImportChoices& choices, Pass& pass,
                            const std::function<void(PlannedEntry&&)>& visit) const {
  import::CsvReader csv(text, import::kMaxColumns);
  if (auto err = Begin(ctx, choices, pass, csv)) return err;
  SeenEntries seen(pass.sameness);
  std::vector<PlannedEntry> batch;
  // Holds the first failure. The sinks return nothing to the reader, so after a failure the entry
  // sink and flush simply do nothing for the rest of the file.
  base::Error failed;
  const auto flush = [&] {
    if (batch.empty() || failed) return;
    if ((failed = CheckBatch(ctx, pass, seen, batch))) return;
    for (PlannedEntry& e : batch) visit(std::move(e));
    batch.clear();
  };
  const import::RowSinks sinks{
      [&](import::FileRow&& row) {
        if (failed) return;
        auto e = pass.planner->Plan(std::move(row), pass.skipped, pass.errors);
        // A row without a plan ends the walk only if the planner reports a refusal; otherwise
        // failed stays empty and reading goes on.
        if (!e) {
          failed = pass.planner->refusal();
          return;
        }
        // The hand-made choice is applied before the batch check, so the lookups see the entry in
        // its final category.
        if (const auto chosen = choices.line_categories.find(e->line);
            chosen != choices.line_categories.end()) {
          if ((failed = pass.planner->Recategorise(*e, chosen->second))) return;
        }
        batch.push_back(std::move(*e));
        if (batch.size() == kBatchRows) flush();
      },
      [&](import::RowIssue&& issue) { pass.skipped.Add(issue.line, issue.reason); },
      [&](import::RowIssue&& issue) { pass.errors.Add(issue.line, issue.reason); },
      [&](const import::BillSummary& summary) { pass.summary = summary; },
      [&](import::NeutralRow&& row) {
        if (!row.payment.empty()) ++pass.neutral_payments[row.payment];
        // The sides the payment column does not name are the texts the
        // person maps for transfers alone.
        for (const std::string* side : {&row.sides.from, &row.sides.to}) {
          // With payment "A" and sides "A" and "B", only "B" is counted here, as "A" was counted
          // above.
          if (!side->empty() && *side != row.payment) ++pass.counterparts[*side];
        }
        auto t = pass.planner->PlanTransfer(std::move(row), pass.skipped, pass.errors);
        if (t) pass.transfers.push_back(std::move(*t));
      },
  };
  const auto* columns = choices.columns ? &*choices.columns : nullptr;
  // An unknown layout reads no rows and still succeeds, which lets Preview return the header and
  // sample.
  if (pass.layout.layout != import::Layout::kUnknown) ReadRows(csv, pass.layout, columns, sinks);
  // Hands over the last, partly filled batch: 600 planned entries go out as 256, 256 and 88.
  flush();
  if (failed) return failed;
  return CheckTransfers(ctx, pass);
}

// Builds the plan from one walk and writes nothing. The payment texts of entries are added to the
// map that already counts those of neutral rows, so one list covers both.
base::Result<ImportPlan> ImportApp::Preview(const base::Context& ctx, std::string_view text,
                                            const ImportChoices& choices) const {
  Pass pass;
  ImportPlan plan;
  auto& payments = pass.neutral_payments;
  auto err = Walk(ctx, text, choices, pass, [&](PlannedEntry&& e) {
    if (!e.origin.payment.empty()) ++payments[e.origin.payment];
    ++plan.entry_count;
    if (!choices.Skips(e)) ++plan.importable;
    // Expenses are counted even when the choices skip them, so these figures describe the file and
    // not what would be imported.
    if (e.txn.type == domain::entity::EntryTypeName(domain::entity::EntryType::kExpense)) {
      ++plan.counted.count;
      plan.counted.amount += e.txn.amount;
    }
    // The entry is moved away here, so everything that reads it must come before.
    if (plan.entries.size() < ImportPlan::kShownEntries) plan.entries.push_back(std::move(e));
  });
  if (err) return base::Fail(err);
  plan.layout = pass.layout.layout;
  plan.header = Shown(std::move(pass.layout.header));
  for (auto& row : pass.layout.sample) plan.sample.push_back(Shown(std::move(row)));
  plan.skipped = std::move(pass.skipped);
  plan.errors = std::move(pass.errors);
  plan.new_categories = pass.planner->new_categories();
  plan.duplicates = pass.duplicates;
  plan.possible_duplicates = pass.possible_duplicates;
  plan.bill_summary = pass.summary;
  plan.rules_version = pass.rules_version;
  plan.payment_methods = ByRows(payments);
  plan.counterparts = ByRows(pass.counterparts);
  // Duplicates may appear among the shown transfers but are left out of the count. The count goes
  // on after the shown list is full.
  for (PlannedTransfer& t : pass.transfers) {
    if (!t.duplicate) ++plan.transfer_count;
    if (plan.transfers.size() < ImportPlan::kShownEntries) plan.transfers.push_back(std::move(t));
  }
  return plan;
}

// Works in two passes: the walk decides which rows to write, then Write reads them again. Nothing
// is written until the whole file has been walked without a row error.
base::Result<ImportOutcome> ImportApp::Import(const base::Context& ctx, std::string_view text,
                                              const ImportChoices& choices) const {
  Pass pass;
  ImportOutcome outcome;
  // Where the entries to write begin in the file, and the new categories they use.
  std::vector<size_t> offsets;
  // The category chosen by hand for each of them, if any: rows read again
  // by their offsets know no line.
  std::vector<std::optional<int64_t>> chosen;
  std::vector<bool> used;
  // Stays true while no kept entry is later than the one before it. Equal times do not clear it,
  // and neither does a file with fewer than two kept entries.
  bool newest_first = true;
  int64_t last_seconds = 0;
  auto err = Walk(ctx, text, choices, pass, [&](PlannedEntry&& e) {
    if (choices.Skips(e)) {
      ++outcome.rows_skipped;
      return;
    }
    const int64_t seconds = e.txn.happened_at.unix_seconds;
    if (!offsets.empty() && seconds > last_seconds) newest_first = false;
    last_seconds = seconds;
    offsets.push_back(e.offset);
    const auto pick = choices.line_categories.find(e.line);
    chosen.push_back(pick == choices.line_categories.end() ? std::nullopt
                                                           : std::optional(pick->second));
    if (e.new_category) {
      // Grows to cover the highest index seen: index 2 as the first makes three flags, with only
      // the last set.
      if (used.size() <= *e.new_category) used.resize(*e.new_category + 1);
      used[*e.new_category] = true;
    }
  });
  if (err) return base::Fail(err);
  if (pass.layout.layout == import::Layout::kUnknown) return base::Fail(ErrImportLayoutUnknown());
  // One unreadable row refuses the whole import, and the message names the first one.
  if (!pass.errors.empty()) return base::Fail(RowError(pass.errors.First()));
  outcome.rows_skipped += static_cast<int64_t>(pass.skipped.size());
  // Exports and bills list the newest first. Such a file is written oldest
  // first, so that entries of the same time list in the file's order again.
  if (newest_first) {
    std::reverse(offsets.begin(), offsets.end());
    // Offsets and choices are paired by position, so they must be reversed together.
    std::reverse(chosen.begin(), chosen.end());
    std::reverse(pass.transfers.begin(), pass.transfers.end());
  }
  if (auto werr = Write(ctx, text, choices, pass, {offsets, chosen}, used)) {
    return base::Fail(werr);
  }
  outcome.entries_created = static_cast<int64_t>(offsets.size());
  outcome.layout = pass.layout.layout;
  for (PlannedTransfer& t : pass.transfers) {
    if (!t.duplicate) outcome.transfers.push_back(std::move(t));
  }
  outcome.categories_created = static_cast<int64_t>(std::count(used.begin(), used.end(), true));
  return outcome;
}

// Writes the chosen rows through a callback that supplies one batch at a time. The planner of the
// first pass is reused, since the indexes in used refer to its list of new categories.
base::Error ImportApp::Write(const base::Context& ctx, std::string_view text,
                             const ImportChoices& choices, Pass& pass, const RowsToWrite& rows,
                             const std::vector<bool>& used) const {
  // Read once, so all rows and categories of one import carry the same creation time.
  const Time now = clock_.Now();
  // Only the new categories that a written entry uses are created; an
  // entry's index into the planner's new categories becomes one into these.
  std::vector<Category> categories;
  // With used = {true, false, true}, planner index 0 maps to 0 and index 2 to 1; the slot of an
  // unused category is not read.
  std::vector<size_t> batch_index(used.size());
  for (size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) continue;
    const NewCategory& nc = pass.planner->new_categories()[i];
    batch_index[i] = categories.size();
    categories.push_back(Category{0, nc.name, nc.type, std::nullopt, 0, "", now, now});
  }
  const auto* columns = choices.columns ? &*choices.columns : nullptr;
  // Both vectors live outside the callback because the returned span points into them. Each call
  // clears them, so a batch is valid only until the next one is asked for.
  std::vector<PlannedEntry> batch;
  std::vector<ImportEntry*> pointers;
  import::IssueLog none;
  size_t at = 0;
  return import_repo_.InsertAll(ctx, categories, [&]() -> std::span<ImportEntry* const> {
    batch.clear();
    pointers.clear();
    // When no offsets remain, n is 0 and the returned span is empty.
    const size_t n = std::min(kBatchRows, rows.offsets.size() - at);
    // Pairs each row read with its choice. This relies on the rows arriving once each, in the
    // order of the offsets.
    size_t read = at;
    import::ReadRowsAt(text, pass.layout, columns, std::span(rows.offsets).subspan(at, n),
                       [&](import::FileRow&& row) {
                         auto e = pass.planner->Plan(std::move(row), none, none);
    // Checked when the rows were first read.
    if (const auto& pick = rows.chosen[read++]) (void)pass.planner->Recategorise(*e, *pick);
    e->txn.created_at = now;
    e->txn.updated_at = now;
    if (e->new_category) e->new_category = batch_index[*e->new_category];
    batch.push_back(std::move(*e));
  });
  at += n;
  // Pointers are taken only after the batch is complete, as a push_back could move the entries and
  // leave earlier pointers dangling.
  for (PlannedEntry& e : batch) pointers.push_back(&e);
  return pointers;
});
}

}  // namespace mavrel::application
