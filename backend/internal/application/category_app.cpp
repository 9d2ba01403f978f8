#include "application/category_app.hpp"

#include <fmt/format.h>

#include <set>
#include <unordered_map>
#include <utility>

#include "application/errors.hpp"
#include "domain/entity/entry_type.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::Category;

Error NotFoundError(int64_t id) { return WithId(ErrCategoryNotFound(), id); }

// Why category `from` cannot merge into `into`, judged on the list of every
// category; no error when it can.
Error MergeRefusal(const std::vector<Category>& all, int64_t from, int64_t into) {
  std::unordered_map<int64_t, const Category*> by_id;
  for (const Category& c : all) by_id.emplace(c.id, &c);
  for (const int64_t id : {from, into}) {
    if (!by_id.contains(id)) return NotFoundError(id);
  }
  const Category& target = *by_id.at(into);
  if (by_id.at(from)->type != target.type) return ErrMergeTypeDiffers();
  // Up from the target: meeting `from` makes the target one of its
  // sub-categories. At most one step per category, in case a file written
  // by other means holds a loop.
  std::optional<int64_t> up = target.parent_id;
  for (size_t steps = 0; up && steps < all.size(); ++steps) {
    if (*up == from) return ErrMergeIntoOwnSub();
    const auto parent = by_id.find(*up);
    up = parent == by_id.end() ? std::nullopt : parent->second->parent_id;
  }
  // `from` itself goes, so a sub-category may take its name.
  std::set<std::pair<std::string, std::string>> taken;
  for (const Category& c : all) {
    if (c.parent_id == into && c.id != from) taken.emplace(c.name, c.type);
  }
  for (const Category& c : all) {
    if (c.parent_id == from && taken.contains({c.name, c.type})) {
      return WithName(ErrMergeNameClash(), c.name);
    }
  }
  return {};
}

}  // namespace

Error CategoryApp::RefuseDuplicate(const Context& ctx, const Category& c) const {
  auto taken = cat_repo_.NameTaken(ctx, c.name, c.type, c.parent_id, c.id);
  if (!taken) return taken.error();
  return *taken ? ErrCategoryExists() : Error();
}

CategoryApp::CategoryApp(const domain::repository::CategoryRepository& cat_repo,
                         const domain::repository::TransactionRepository& txn_repo,
                         const domain::repository::WriteTransaction& writes,
                         const domain::Clock& clock)
    : cat_repo_(cat_repo), txn_repo_(txn_repo), writes_(writes), clock_(clock) {}

Result<std::vector<Category>> CategoryApp::List(const Context& ctx) const {
  return cat_repo_.List(ctx);
}

Result<Category> CategoryApp::Create(const Context& ctx, dto::CategoryInput in) const {
  if (in.name.empty()) return Fail(ErrCategoryNameEmpty());
  if (!domain::entity::ParseEntryType(in.type)) return Fail(ErrCategoryTypeInvalid());
  const auto now = clock_.Now();
  Category c{0,
             std::move(in.name),
             std::move(in.type),
             in.parent_id,
             in.sort_order,
             std::move(in.icon),
             now,
             now};
  if (c.parent_id) {
    auto parent = cat_repo_.FindById(ctx, *c.parent_id);
    if (!parent) return Fail(parent.error());
    if (!parent->has_value()) {
      return Fail(WithId(ErrParentNotFound(), *c.parent_id));
    }
  }
  if (Error err = RefuseDuplicate(ctx, c)) return Fail(err);
  if (Error err = cat_repo_.Create(ctx, c)) return Fail(err);
  return c;
}

Result<Category> CategoryApp::Update(const Context& ctx, int64_t id, dto::CategoryInput in) const {
  auto found = cat_repo_.FindById(ctx, id);
  if (!found) return Fail(found.error());
  if (!found->has_value()) return Fail(NotFoundError(id));
  Category c = std::move(**found);
  const bool renamed = (!in.name.empty() && in.name != c.name) ||
                       (domain::entity::ParseEntryType(in.type) && in.type != c.type);
  if (!in.name.empty()) c.name = std::move(in.name);
  if (domain::entity::ParseEntryType(in.type)) c.type = std::move(in.type);
  if (!in.icon.empty()) c.icon = std::move(in.icon);  // an icon cannot be cleared
  c.sort_order = in.sort_order;
  // The parent is set at creation only; in.parent_id is ignored.
  c.updated_at = clock_.Now();
  // Only a new name or type is checked, so that duplicates an older version
  // let in can still be sorted and given icons.
  if (renamed) {
    if (Error err = RefuseDuplicate(ctx, c)) return Fail(err);
  }
  if (Error err = cat_repo_.Update(ctx, c)) return Fail(err);
  return c;
}

Error CategoryApp::Delete(const Context& ctx, int64_t id) const {
  auto found = cat_repo_.FindById(ctx, id);
  if (!found) return found.error();
  if (!found->has_value()) return NotFoundError(id);
  auto in_use = txn_repo_.CountByCategory(ctx, id);
  if (!in_use) return in_use.error();
  if (*in_use > 0) {
    return Error::Wrap(ErrCategoryInUse(),
                       fmt::format("{} (引用流水 {} 条)", ErrCategoryInUse().Text(), *in_use));
  }
  auto children = cat_repo_.CountByParent(ctx, id);
  if (!children) return children.error();
  if (*children > 0) {
    return Error::Wrap(
        ErrCategoryHasChildren(),
        fmt::format("{} (子分类 {} 个)", ErrCategoryHasChildren().Text(), *children));
  }
  return cat_repo_.Delete(ctx, id);
}

Result<int64_t> CategoryApp::Merge(const Context& ctx, int64_t id, int64_t into_id) const {
  if (id == into_id) return Fail(ErrMergeIntoItself());
  int64_t moved = 0;
  // Judged and done in one transaction, so nothing can change in between.
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    auto all = cat_repo_.List(tx);
    if (!all) return all.error();
    if (Error refused = MergeRefusal(*all, id, into_id)) return refused;
    auto entries = txn_repo_.CountByCategory(tx, id);
    if (!entries) return entries.error();
    moved = *entries;
    return cat_repo_.Merge(tx, id, into_id, clock_.Now());
  });
  if (err) return Fail(err);
  return moved;
}

}  // namespace mavrel::application
