#include "application/category_app.hpp"

#include <fmt/format.h>

#include "application/errors.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::Category;

// Exactly "income" or "expense", byte for byte.
bool validCategoryType(const std::string& type) { return type == "income" || type == "expense"; }

Error notFound(int64_t id) {
  return Error::Wrap(ErrCategoryNotFound(),
                     fmt::format("{}: {}", ErrCategoryNotFound().Text(), id));
}

}  // namespace

CategoryApp::CategoryApp(const domain::repository::CategoryRepository& cat_repo,
                         const domain::repository::TransactionRepository& txn_repo,
                         const domain::Clock& clock)
    : catRepo_(cat_repo), txnRepo_(txn_repo), clock_(clock) {}

Result<std::vector<Category>> CategoryApp::List(const Context& ctx) const {
  return catRepo_.List(ctx);
}

Result<Category> CategoryApp::Create(const Context& ctx, dto::CategoryInput in) const {
  if (in.Name.empty()) return Fail(ErrCategoryNameEmpty());
  if (!validCategoryType(in.Type)) return Fail(ErrCategoryTypeInvalid());
  const auto now = clock_.Now();
  Category c{0,
             std::move(in.Name),
             std::move(in.Type),
             in.ParentID,
             in.SortOrder,
             std::move(in.Icon),
             now,
             now};
  if (Error err = catRepo_.Create(ctx, c)) return Fail(err);
  return c;
}

Result<Category> CategoryApp::Update(const Context& ctx, int64_t id, dto::CategoryInput in) const {
  auto found = catRepo_.FindByID(ctx, id);
  if (!found) return Fail(found.error());
  if (!found->has_value()) return Fail(notFound(id));
  Category c = std::move(**found);
  if (!in.Name.empty()) c.Name = std::move(in.Name);
  if (validCategoryType(in.Type)) c.Type = std::move(in.Type);
  if (!in.Icon.empty()) c.Icon = std::move(in.Icon);  // an icon cannot be cleared
  c.SortOrder = in.SortOrder;
  // The parent is set at creation only; in.ParentID is ignored.
  c.UpdatedAt = clock_.Now();
  if (Error err = catRepo_.Update(ctx, c)) return Fail(err);
  return c;
}

Error CategoryApp::Delete(const Context& ctx, int64_t id) const {
  auto found = catRepo_.FindByID(ctx, id);
  if (!found) return found.error();
  if (!found->has_value()) return notFound(id);
  auto in_use = txnRepo_.CountByCategory(ctx, id);
  if (!in_use) return in_use.error();
  if (*in_use > 0) {
    return Error::Wrap(ErrCategoryInUse(),
                       fmt::format("{} (引用流水 {} 条)", ErrCategoryInUse().Text(), *in_use));
  }
  return catRepo_.Delete(ctx, id);
}

}  // namespace mavrel::application
