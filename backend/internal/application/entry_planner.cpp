/*
 * Plans an import without storing anything: rows of a file come in one at a time and leave as
 * entries or transfers, or as a reason in one of two logs. The constructor indexes the stored
 * categories by id and by name with type; Map and MapAccounts then record the person's choices and
 * have to run before the rows they should affect. Plan weighs rule, mapping, stored name and new
 * category in that order, while PlanTransfer needs only the account mappings. Categories to be
 * created, the refusal and the last converted hour build up across calls, so one planner serves
 * one file's rows in sequence.
 */
#include "application/entry_planner.hpp"

#include <fmt/format.h>

#include "application/errors.hpp"

namespace mavrel::application {
namespace {

using domain::entity::Category;
using domain::entity::EntryType;
using domain::entity::Time;

bool SameHour(const base::CivilTime& a, const base::CivilTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour;
}

}  // namespace

// The indexes hold pointers and string views into categories_, which is const and never
// reallocated; the class is not copyable, so they cannot end up pointing into another planner.
// categories_ is declared before rules_, so it is already filled when the matcher receives it.
EntryPlanner::EntryPlanner(std::vector<Category> categories, bool create_categories,
                           const domain::Clock& clock, std::vector<domain::entity::Rule> rules,
                           std::string layout)
    : categories_(std::move(categories)),
      create_categories_(create_categories),
      clock_(clock),
      rules_(std::move(rules), categories_),
      layout_(std::move(layout)) {
  // By name and type the first in list order wins, which puts a top-level
  // category before its namesakes lower down only by sort order.
  for (const Category& c : categories_) {
    by_id_.emplace(c.id, &c);
    by_name_.emplace(std::pair<std::string_view, std::string_view>(c.name, c.type), &c);
  }
}

// The category's type is not compared here, even when a type is given: a mismatch shows only when
// Plan meets a row that uses the mapping. Mapping the same name again replaces the earlier choice.
base::Error EntryPlanner::Map(const std::string& name, int64_t id, std::optional<EntryType> type) {
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) {
    return WithId(ErrTxnCategoryNotFound(), id);
  }
  Mapping& mapping = type ? mapped_by_type_[static_cast<size_t>(*type)] : mapped_;
  mapping[name] = found->second;
  return {};
}

// Both checks come before the first write, so a failed call leaves the entry as it was.
base::Error EntryPlanner::Recategorise(PlannedEntry& e, int64_t id) const {
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) {
    return WithId(ErrTxnCategoryNotFound(), id);
  }
  const Category& category = *found->second;
  if (category.type != e.txn.type) {
    return base::Error::Wrap(
        ErrImportTypeMismatch(),
        fmt::format("第 {} 行不能记入{}分类「{}」", e.line,
                    category.type == "income" ? "收入" : "支出", category.name));
  }
  e.txn.category_id = category.id;
  // The entry now has a stored id, so it must drop its index into new_categories_. The list itself
  // keeps its item, and other entries' indexes stay valid.
  e.new_category.reset();
  e.category = category.name;
  return {};
}

const Category* EntryPlanner::Mapped(std::string_view name, EntryType type) const {
  const Mapping& by_type = mapped_by_type_[static_cast<size_t>(type)];
  if (const auto m = by_type.find(name); m != by_type.end()) return m->second;
  if (const auto m = mapped_.find(name); m != mapped_.end()) return m->second;
  return nullptr;
}

std::optional<int64_t> EntryPlanner::MappedAccount(std::string_view text) const {
  if (text.empty()) return std::nullopt;
  const auto found = accounts_.find(text);
  if (found == accounts_.end()) return std::nullopt;
  return found->second;
}

// The sides are checked before the time, so a row with an unmapped side is logged as skipped even
// if its time cannot be converted.
std::optional<PlannedTransfer> EntryPlanner::PlanTransfer(import::NeutralRow&& row,
                                                          import::IssueLog& skipped,
                                                          import::IssueLog& errors) {
  const auto from = MappedAccount(row.sides.from);
  const auto to = MappedAccount(row.sides.to);
  if (!from || !to) {
    skipped.Add(row.line, std::string(import::kNeutralRowLeftOut));
    return std::nullopt;
  }
  if (*from == *to) {
    skipped.Add(row.line, "转出和转入是同一个账户，不记为转账");
    return std::nullopt;
  }
  const auto happened_at = Resolve(row.happened_at);
  if (!happened_at) {
    errors.Add(row.line, "时间在本地时区中无法换算");
    return std::nullopt;
  }
  return PlannedTransfer{.line = row.line,
                         .from_account_id = *from,
                         .to_account_id = *to,
                         .amount = row.amount,
                         .fee = row.fee,
                         .note = std::move(row.note),
                         .happened_at = *happened_at,
                         .key = std::move(row.key)};
}

// Has to run before Plan moves the texts out of the row, since the subject is built from them.
const domain::entity::Rule* EntryPlanner::FirstRule(const import::FileRow& row,
                                                    PlannedEntry& e) const {
  const RuleSubject subject{
      .type = row.type,
      .amount = row.amount,
      .layout = layout_,
      .fields = {row.party, row.item, row.payment, row.bill_category, row.note}};
  const domain::entity::Rule* rule = rules_.FirstMatch(subject);
  if (rule) e.rule_id = rule->id;
  return rule;
}

// Rows come in runs within the same hour, so each hour is converted once,
// unless the zone changes its offset within that hour.
std::optional<Time> EntryPlanner::Resolve(const import::WallTime& wall) {
  if (wall.offset_seconds) return domain::entity::FromCivil(wall.civil, 0, *wall.offset_seconds);
  const base::CivilTime& c = wall.civil;
  if (!hour_ || !SameHour(*hour_, c)) {
    // Cleared first, so that an hour that fails the test below cannot leave the previous hour's
    // base in use.
    hour_.reset();
    const base::CivilTime hour{c.year, c.month, c.day, c.hour, 0, 0};
    const auto unix = clock_.LocalToUnix(hour);
    // Compares the offsets at the first and last second of the hour. If they differ, or the full
    // hour has no local time, nothing is cached and each row of that hour is converted by itself.
    if (unix && clock_.LocalOffsetAt(*unix) == clock_.LocalOffsetAt(*unix + 3599)) {
      hour_ = hour;
      hour_unix_ = *unix;
      hour_offset_ = clock_.LocalOffsetAt(*unix);
    }
  }
  // For 14:23:45 the cached start of 14:00 gains 23 * 60 + 45 = 1425 seconds.
  if (hour_) return Time{hour_unix_ + c.minute * 60 + c.second, 0, hour_offset_};
  const auto unix = clock_.LocalToUnix(c);
  if (!unix) return std::nullopt;
  return Time{*unix, 0, clock_.LocalOffsetAt(*unix)};
}

std::optional<PlannedEntry> EntryPlanner::Plan(import::FileRow&& row, import::IssueLog& skipped,
                                               import::IssueLog& errors) {
  // Comes before the rules, so a row whose time cannot be converted is an error even if a rule
  // would ignore it.
  const auto happened_at = Resolve(row.happened_at);
  if (!happened_at) {
    errors.Add(row.line, "时间在本地时区中无法换算");
    return std::nullopt;
  }
  PlannedEntry e;
  const domain::entity::Rule* rule = FirstRule(row, e);
  if (rule && rule->ignore) {
    skipped.Add(row.line, fmt::format("规则 {}：忽略", rule->id));
    return std::nullopt;
  }
  e.line = row.line;
  e.offset = row.offset;
  e.txn.type = domain::entity::EntryTypeName(row.type);
  e.txn.amount = row.amount;
  e.txn.note = std::move(row.note);
  e.txn.happened_at = *happened_at;
  // A rule names the rows it matches one by one, a mapping every row paid
  // one way: the rule, being the more specific, wins.
  e.txn.account_id = rule && rule->account_id ? rule->account_id : MappedAccount(row.payment);
  // Moves the payment text away, so the account lookup above must come first; the category name is
  // still needed below and stays in the row.
  e.origin = {layout_,
              std::move(row.party),
              std::move(row.item),
              std::move(row.payment),
              std::move(row.order),
              std::move(row.bill_category)};
  const Category* stored = nullptr;
  if (rule && rule->category_id) {
    const auto c = by_id_.find(*rule->category_id);
    // A rule's category that is gone or of the other type is passed over, and the row falls
    // through to the mapping.
    if (c != by_id_.end() && c->second->type == e.txn.type) stored = c->second;
  }
  if (!stored) stored = Mapped(row.category, row.type);
  if (stored && stored->type != e.txn.type) {
    const bool income = row.type == EntryType::kIncome;
    // Only a mapping can lead here, as the rule's category was checked above. Neither log gets a
    // line, so a caller has to look at refusal() when no entry comes back.
    refusal_ = base::Error::Wrap(
        ErrImportTypeMismatch(),
        fmt::format("「{}」的{}行不能记入{}分类「{}」", row.category, income ? "收入" : "支出",
                    income ? "支出" : "收入", stored->name));
    return std::nullopt;
  }
  // Done after the mapping lookup, so that a mapping of the original name still counts.
  if (!stored && row.category_names_kind) row.category = import::kUncategorised;
  if (!stored) {
    if (const auto c = by_name_.find({row.category, e.txn.type}); c != by_name_.end()) {
      stored = c->second;
    }
  }
  if (stored) {
    e.txn.category_id = stored->id;
    e.category = stored->name;
  } else if (create_categories_) {
    // The list's size is the index a new name would get: the first name gets 0, the second 1, and
    // a repeat of the first finds 0 again and adds nothing. The same name under the other type is
    // a separate item.
    auto [at, added] = new_index_.try_emplace({row.category, e.txn.type}, new_categories_.size());
    if (added) new_categories_.push_back({row.category, e.txn.type});
    e.new_category = at->second;
    e.category = std::move(row.category);
  } else {
    skipped.Add(row.line, fmt::format("分类「{}」不存在", row.category));
    return std::nullopt;
  }
  return e;
}

}  // namespace mavrel::application
