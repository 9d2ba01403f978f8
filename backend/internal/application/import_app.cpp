#include "application/import_app.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_set>

#include "application/errors.hpp"
#include "application/import_errors.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::application {
namespace {

using domain::entity::Category;
using domain::entity::Time;
using domain::entity::Transaction;

// The wall clocks of a file, read in the local zone. Rows come in runs
// within the same hour, so each hour is converted once, unless the zone
// changes its offset within that hour.
class LocalTimes {
 public:
  explicit LocalTimes(const domain::Clock& clock) : clock_(clock) {}

  std::optional<Time> Resolve(const import::WallTime& wall) {
    if (wall.offset_seconds) return domain::entity::FromCivil(wall.civil, 0, *wall.offset_seconds);
    const base::CivilTime& c = wall.civil;
    if (!known_ || !SameHour(hour_, c)) {
      known_ = true;
      hour_ = {c.year, c.month, c.day, c.hour, 0, 0};
      const auto unix = clock_.LocalToUnix(hour_);
      steady_ = unix && clock_.LocalOffsetAt(*unix) == clock_.LocalOffsetAt(*unix + 3599);
      if (steady_) {
        hour_unix_ = *unix;
        hour_offset_ = clock_.LocalOffsetAt(*unix);
      }
    }
    if (steady_) return Time{hour_unix_ + c.minute * 60 + c.second, 0, hour_offset_};
    const auto unix = clock_.LocalToUnix(c);
    if (!unix) return std::nullopt;
    return Time{*unix, 0, clock_.LocalOffsetAt(*unix)};
  }

 private:
  static bool SameHour(const base::CivilTime& a, const base::CivilTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour;
  }

  const domain::Clock& clock_;
  bool known_ = false;  // hour_ holds the hour last converted
  base::CivilTime hour_;
  bool steady_ = false;  // one offset all through hour_: hour_unix_ and hour_offset_ hold
  int64_t hour_unix_ = 0;
  int32_t hour_offset_ = 0;
};

// Two entries are the same for an import when type, amount, note and the
// stored form of the time (whole seconds, with the offset) agree.
bool SameEntry(const Transaction& a, const Transaction& b) {
  return a.amount == b.amount && a.happened_at.unix_seconds == b.happened_at.unix_seconds &&
         a.happened_at.offset_seconds == b.happened_at.offset_seconds && a.type == b.type &&
         a.note == b.note;
}

size_t EntryHash(const Transaction& t) {
  size_t h = std::hash<std::string_view>()(t.note);
  for (const int64_t part :
       {t.amount, t.happened_at.unix_seconds, static_cast<int64_t>(t.happened_at.offset_seconds),
        static_cast<int64_t>(t.type.size())}) {
    h = h * 1000003 ^ std::hash<int64_t>()(part);
  }
  return h;
}

base::Error RowError(const import::RowIssue& issue) {
  return base::Error::Wrap(ErrImportRowUnreadable(),
                           fmt::format("第 {} 行: {}", issue.line, issue.reason));
}

}  // namespace

ImportApp::ImportApp(const domain::repository::CategoryRepository& cat_repo,
                     const domain::repository::ImportRepository& import_repo,
                     const domain::Clock& clock)
    : cat_repo_(cat_repo), import_repo_(import_repo), clock_(clock) {}

base::Result<ImportPlan> ImportApp::Preview(const base::Context& ctx, std::string_view text,
                                            const ImportChoices& choices) const {
  auto categories = cat_repo_.List(ctx);
  if (!categories) return base::Fail(categories.error());

  // Existing categories by id, and by name and type (the first in list
  // order, which puts a top-level one before its namesakes lower down only
  // by sort order, wins).
  std::map<int64_t, const Category*> by_id;
  std::map<std::pair<std::string_view, std::string_view>, const Category*> by_name;
  for (const Category& c : *categories) {
    by_id.emplace(c.id, &c);
    by_name.emplace(std::pair<std::string_view, std::string_view>(c.name, c.type), &c);
  }
  std::map<std::string_view, const Category*> mapped;
  for (const auto& [name, id] : choices.map) {
    const auto found = by_id.find(id);
    if (found == by_id.end()) {
      return base::Fail(base::Error::Wrap(
          ErrTxnCategoryNotFound(), fmt::format("{}: {}", ErrTxnCategoryNotFound().Text(), id)));
    }
    mapped[name] = found->second;
  }

  // Each row becomes a planned entry as soon as it is read.
  ImportPlan plan;
  LocalTimes times(clock_);
  std::map<std::pair<std::string, std::string>, size_t> new_index;
  const auto plan_row = [&](import::FileRow&& row) {
    const auto happened_at = times.Resolve(row.happened_at);
    if (!happened_at) {
      plan.errors.push_back({row.line, "时间在本地时区中无法换算"});
      return;
    }
    PlannedEntry e;
    e.line = row.line;
    e.txn.type = std::move(row.type);
    e.txn.amount = row.amount;
    e.txn.note = std::move(row.note);
    e.txn.happened_at = *happened_at;
    if (const auto m = mapped.find(row.category); m != mapped.end()) {
      e.txn.category_id = m->second->id;
      e.category = m->second->name;
    } else if (const auto c = by_name.find({row.category, e.txn.type}); c != by_name.end()) {
      e.txn.category_id = c->second->id;
      e.category = c->second->name;
    } else if (choices.create_categories) {
      auto [at, added] =
          new_index.try_emplace({row.category, e.txn.type}, plan.new_categories.size());
      if (added) plan.new_categories.push_back({row.category, e.txn.type});
      e.new_category = at->second;
      e.category = std::move(row.category);
    } else {
      plan.skipped.push_back({row.line, fmt::format("分类「{}」不存在", row.category)});
      return;
    }
    plan.entries.push_back(std::move(e));
  };
  import::ImportFile file =
      import::ReadImportFile(text, choices.columns ? &*choices.columns : nullptr, plan_row);
  plan.layout = file.layout;
  plan.header = std::move(file.header);
  plan.sample = std::move(file.sample);
  plan.skipped.insert(plan.skipped.end(), file.skipped.begin(), file.skipped.end());
  plan.errors.insert(plan.errors.end(), file.errors.begin(), file.errors.end());
  std::stable_sort(
      plan.errors.begin(), plan.errors.end(),
      [](const import::RowIssue& a, const import::RowIssue& b) { return a.line < b.line; });
  std::stable_sort(
      plan.skipped.begin(), plan.skipped.end(),
      [](const import::RowIssue& a, const import::RowIssue& b) { return a.line < b.line; });

  // Duplicates: of a stored entry, or of an earlier row of the file.
  std::vector<const Transaction*> txns;
  txns.reserve(plan.entries.size());
  for (const PlannedEntry& e : plan.entries) txns.push_back(&e.txn);
  auto stored = import_repo_.FindStored(ctx, txns);
  if (!stored) return base::Fail(stored.error());
  // The entries seen so far, by their index into `txns`.
  const auto hash = [&](size_t i) { return EntryHash(*txns[i]); };
  const auto same = [&](size_t i, size_t j) { return SameEntry(*txns[i], *txns[j]); };
  std::unordered_set<size_t, decltype(hash), decltype(same)> seen(txns.size(), hash, same);
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    const bool earlier = !seen.insert(i).second;
    if ((*stored)[i] || earlier) {
      plan.entries[i].duplicate = true;
      ++plan.duplicates;
    }
  }
  return plan;
}

base::Result<ImportOutcome> ImportApp::Import(const base::Context& ctx, std::string_view text,
                                              const ImportChoices& choices) const {
  auto plan = Preview(ctx, text, choices);
  if (!plan) return base::Fail(plan.error());
  if (plan->layout == import::Layout::kUnknown) return base::Fail(ErrImportLayoutUnknown());
  if (!plan->errors.empty()) return base::Fail(RowError(plan->errors.front()));

  const Time now = clock_.Now();
  ImportOutcome outcome;
  outcome.rows_skipped = static_cast<int64_t>(plan->skipped.size());

  // Only the new categories that a written entry uses are created; an
  // entry's index into the plan's new categories becomes one into the batch.
  std::vector<std::optional<size_t>> batch_index(plan->new_categories.size());
  std::vector<Category> categories;
  std::vector<domain::repository::ImportEntry*> entries;
  entries.reserve(plan->entries.size());
  for (PlannedEntry& e : plan->entries) {
    if (e.duplicate && choices.skip_duplicates) {
      ++outcome.rows_skipped;
      continue;
    }
    e.txn.created_at = now;
    e.txn.updated_at = now;
    if (e.new_category) {
      std::optional<size_t>& index = batch_index[*e.new_category];
      if (!index) {
        const NewCategory& nc = plan->new_categories[*e.new_category];
        Category c;
        c.name = nc.name;
        c.type = nc.type;
        c.created_at = now;
        c.updated_at = now;
        index = categories.size();
        categories.push_back(std::move(c));
      }
      e.new_category = index;
    }
    entries.push_back(&e);
  }
  // Exports and bills list the newest first. Such a file is written oldest
  // first, so that entries of the same time list in the file's order again.
  const auto newer = [](const domain::repository::ImportEntry* a,
                        const domain::repository::ImportEntry* b) {
    return a->txn.happened_at.unix_seconds > b->txn.happened_at.unix_seconds;
  };
  if (std::is_sorted(entries.begin(), entries.end(), newer)) {
    std::reverse(entries.begin(), entries.end());
  }
  if (auto err = import_repo_.InsertAll(ctx, categories, entries)) return base::Fail(err);
  outcome.entries_created = static_cast<int64_t>(entries.size());
  outcome.categories_created = static_cast<int64_t>(categories.size());
  return outcome;
}

}  // namespace mavrel::application
