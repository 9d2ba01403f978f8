#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application/import/issue_log.hpp"
#include "application/import/row_reader.hpp"
#include "application/rule_matcher.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/category.hpp"
#include "domain/repository/import_repository.hpp"

namespace mavrel::application {

// A row of the file as the entry it becomes: `txn` has category_id 0 while
// its category is still to be created, and `new_category` is then an index
// into EntryPlanner::new_categories.
struct PlannedEntry : domain::repository::ImportEntry {
  int64_t line = 0;
  size_t offset = 0;               // where the row's record begins in the file
  std::string category;            // the name of the category it is booked under
  bool duplicate = false;          // repeats a stored entry or an earlier row
  std::optional<int64_t> rule_id;  // the first rule that matched the row
  // The stored entry of another source it resembles; only when it is no
  // duplicate.
  std::optional<domain::repository::Resembling> possible_duplicate;
};

// A neutral row of the file as the transfer it becomes between two of the
// person's accounts.
struct PlannedTransfer {
  int64_t line = 0;
  int64_t from_account_id = 0;
  int64_t to_account_id = 0;
  int64_t amount = 0;  // fen
  int64_t fee = 0;     // fen, spent from the source account
  std::string note;
  domain::entity::Time happened_at;
  std::string key;         // what tells the row from every other of its layout
  bool duplicate = false;  // written from this row by an earlier import, or an earlier row
};

// The person's accounts by the payment texts of a file: the rows paid that
// way are booked on them.
using AccountMap = std::map<std::string, int64_t, std::less<>>;

// A category the import would create.
struct NewCategory {
  std::string name;
  std::string type;
};

// Turns the rows of a file into entries: leaves out a row whose first
// matching rule says to ignore it, books one whose rule names a category
// under that, else under the category the
// person mapped its name (and type) to, else the stored one of that name and
// type, else a new one (or leaves the row out when new ones are not wanted);
// a name that only tells the kind of payment is booked as kUncategorised
// unless mapped. A mapping never books a row under a category of the other
// type: the first such row stops the plan with refusal(). A row goes on the
// account its first matching rule names, else on the one its payment text
// is mapped to, else on none. It reads
// its wall clock in the local zone unless the file wrote an offset. The same
// row always becomes the same entry.
class EntryPlanner {
 public:
  // `rules` in position order, for the rows of the layout named `layout`.
  EntryPlanner(std::vector<domain::entity::Category> categories, bool create_categories,
               const domain::Clock& clock, std::vector<domain::entity::Rule> rules = {},
               std::string layout = {});
  EntryPlanner(const EntryPlanner&) = delete;
  EntryPlanner& operator=(const EntryPlanner&) = delete;

  // Books the file's category `name` under the stored category `id`, for
  // rows of `type` only when given (which wins over a mapping for any
  // type); ErrTxnCategoryNotFound wrapped as "分类不存在: <id>" when none has it.
  base::Error Map(const std::string& name, int64_t id,
                  std::optional<domain::entity::EntryType> type = std::nullopt);

  // Books the rows of each payment text of `accounts` on its account.
  void MapAccounts(AccountMap accounts) { accounts_ = std::move(accounts); }

  // The entry `row` becomes, or nullopt with the reason added to `skipped`
  // or `errors`, or with refusal() set.
  std::optional<PlannedEntry> Plan(import::FileRow&& row, import::IssueLog& skipped,
                                   import::IssueLog& errors);
  // The transfer a neutral row becomes when both its sides are mapped to
  // two accounts; else nullopt with the reason added to `skipped`, or to
  // `errors` when its time does not exist in the local zone.
  std::optional<PlannedTransfer> PlanTransfer(import::NeutralRow&& row, import::IssueLog& skipped,
                                              import::IssueLog& errors);

  // Books the planned row under the stored category `id` the person chose
  // for it by hand: ErrTxnCategoryNotFound wrapped with the id when none has
  // it, ErrImportTypeMismatch when it is of the other type.
  base::Error Recategorise(PlannedEntry& e, int64_t id) const;
  const std::vector<NewCategory>& new_categories() const { return new_categories_; }
  // ErrImportTypeMismatch, wrapped with the names, once a row was mapped to
  // a category of the other type; no error before.
  const base::Error& refusal() const { return refusal_; }

 private:
  using Mapping = std::map<std::string, const domain::entity::Category*, std::less<>>;

  std::optional<domain::entity::Time> Resolve(const import::WallTime& wall);
  const domain::entity::Category* Mapped(std::string_view name,
                                         domain::entity::EntryType type) const;
  // The account mapped to a payment text; nullopt for none.
  std::optional<int64_t> MappedAccount(std::string_view text) const;
  // The first rule matching `row`, its id noted on `e`; null for none.
  const domain::entity::Rule* FirstRule(const import::FileRow& row, PlannedEntry& e) const;

  const std::vector<domain::entity::Category> categories_;
  const bool create_categories_;
  const domain::Clock& clock_;
  const RuleMatcher rules_;
  const std::string layout_;
  std::map<int64_t, const domain::entity::Category*> by_id_;
  std::map<std::pair<std::string_view, std::string_view>, const domain::entity::Category*> by_name_;
  Mapping mapped_;             // for rows of either type
  Mapping mapped_by_type_[2];  // indexed by EntryType
  AccountMap accounts_;
  std::map<std::pair<std::string, std::string>, size_t> new_index_;
  std::vector<NewCategory> new_categories_;
  base::Error refusal_;
  // The hour last converted, when the zone keeps one offset all through it.
  std::optional<base::CivilTime> hour_;
  int64_t hour_unix_ = 0;
  int32_t hour_offset_ = 0;
};

}  // namespace mavrel::application
