/*
 * Maps categories to table rows and back, and answers questions about their names, parents and
 * children. Single and listed categories are both read through ScanCategory, and each change is
 * one Write call. An absent parent is stored as NULL and marks a top-level category, which is why
 * the queries on parents treat NULL separately from an id. The writing methods do not consult
 * NameTaken or CountByParent; a caller that needs those answers has to ask first.
 */
#include "infrastructure/repository/category_repo_impl.hpp"

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/insert_statements.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// The id settles ties in sort_order, so the list comes in the same order at each read.
constexpr std::string_view kListCategories =
    "SELECT id, name, type, parent_id, sort_order, icon, created_at, updated_at FROM categories "
    "ORDER BY type, sort_order, id";
constexpr std::string_view kFindCategory =
    "SELECT id, name, type, parent_id, sort_order, icon, created_at, updated_at FROM categories "
    "WHERE id=?";
// created_at is not among the columns set, so an update leaves the stored creation time alone,
// whatever the entity holds.
constexpr std::string_view kUpdateCategory =
    "UPDATE categories SET name=?, type=?, parent_id=?, sort_order=?, icon=?, updated_at=? WHERE "
    "id=?";
constexpr std::string_view kDeleteCategory = "DELETE FROM categories WHERE id=?";
// The merged category goes before its sub-categories move, so that one of
// them named like it can take its place under the new parent; the
// sub-categories' references to it are checked at the commit.
constexpr std::string_view kMergeCategory =
    "PRAGMA defer_foreign_keys=ON;"
    "UPDATE transactions SET category_id=?, updated_at=? WHERE category_id=?;"
    "DELETE FROM categories WHERE id=?;"
    "UPDATE categories SET parent_id=?, updated_at=? WHERE parent_id=?;";
constexpr std::string_view kCountChildren = "SELECT COUNT(*) FROM categories WHERE parent_id=?";
constexpr std::string_view kCountTopLevel =
    "SELECT COUNT(*) FROM categories WHERE parent_id IS NULL";
// "IS" makes two NULL parents equal, which the table's UNIQUE constraint
// does not.
constexpr std::string_view kNameTaken =
    "SELECT EXISTS(SELECT 1 FROM categories WHERE name=? AND type=? AND parent_id IS ? AND id<>?)";
// If several top-level categories share the name and type, the one with the lowest sort_order is
// taken, then the one with the lowest id.
constexpr std::string_view kFindTopLevel =
    "SELECT id FROM categories WHERE name=? AND type=? AND parent_id IS NULL "
    "ORDER BY sort_order, id LIMIT 1";

using domain::entity::Category;
using domain::entity::FormatStored;
using domain::entity::ParseRfc3339;

// Reads the eight category columns (id, name, type, parent_id, sort_order,
// icon, created_at, updated_at) of the scanner's current row. A NULL icon is
// a scan error; the times keep the offset they were written with.
Result<Category> ScanCategory(db::RowScanner& row) {
  Category c;
  std::optional<int64_t> parent_id;
  std::string created_at;
  std::string updated_at;
  if (Error err =
          row.Scan(c.id, c.name, c.type, parent_id, c.sort_order, c.icon, created_at, updated_at)) {
    return Fail(err);
  }
  c.parent_id = parent_id;
  // A time that does not parse fails the read; no category is returned with a default time in its
  // place.
  auto created = ParseRfc3339(created_at);
  if (!created) return Fail(created.error());
  c.created_at = *created;
  auto updated = ParseRfc3339(updated_at);
  if (!updated) return Fail(updated.error());
  c.updated_at = *updated;
  return c;
}

}  // namespace

Result<int64_t> CategoryRepo::CountByParent(const Context& ctx,
                                            std::optional<int64_t> parent_id) const {
  int64_t n = 0;
  // Two statements are needed because parent_id=NULL is not true for any row, so the top-level
  // categories could not be counted by binding NULL.
  db::Row row = parent_id ? db_.QueryRow(ctx, kCountChildren, {*parent_id})
                          : db_.QueryRow(ctx, kCountTopLevel);
  if (Error err = row.Scan(n)) return Fail(err);
  return n;
}

// The result of Write becomes the id of the caller's category; on failure the category keeps the
// id it had.
Error CategoryRepo::Create(const Context& ctx, Category& category) const {
  auto id = db_.Write(
      ctx, kInsertCategory,
      {category.name, category.type, db::NullableInt(category.parent_id), category.sort_order,
       category.icon, FormatStored(category.created_at), FormatStored(category.updated_at)});
  if (!id) return id.error();
  category.id = *id;
  return {};
}

// Deleting an id that is not stored changes nothing and is not reported as an error.
Error CategoryRepo::Delete(const Context& ctx, int64_t id) const {
  auto done = db_.Write(ctx, kDeleteCategory, {id});
  return done ? Error() : done.error();
}

Result<std::optional<Category>> CategoryRepo::FindById(const Context& ctx, int64_t id) const {
  return db::ReadOptional(db_.QueryRow(ctx, kFindCategory, {id}), ScanCategory);
}

Result<std::vector<Category>> CategoryRepo::List(const Context& ctx) const {
  return db::ReadAll(db_.Query(ctx, kListCategories), ScanCategory);
}

// Hands the transactions and sub-categories of one category to another and deletes the first. The
// two ids have to differ, since from is deleted. Rows that move get the same updated_at, as the
// time is formatted once.
Error CategoryRepo::Merge(const Context& ctx, int64_t from, int64_t into,
                          const domain::entity::Time& updated_at) const {
  const std::string at = FormatStored(updated_at);
  // The values fill the placeholders across the statements in order, so a change to the SQL has to
  // change this list too. Merging 5 into 2 binds 2, at, 5 for the transactions, 5 for the delete,
  // and 2, at, 5 for the sub-categories.
  auto done = db_.Write(ctx, kMergeCategory, {into, at, from, from, into, at, from});
  return done ? Error() : done.error();
}

// except_id leaves out the category being edited, so that keeping its own name does not count as a
// clash; an id that no row has excludes nothing.
Result<bool> CategoryRepo::NameTaken(const Context& ctx, const std::string& name,
                                     const std::string& type, std::optional<int64_t> parent_id,
                                     int64_t except_id) const {
  int64_t taken = 0;
  db::Row row = db_.QueryRow(ctx, kNameTaken, {name, type, db::NullableInt(parent_id), except_id});
  // EXISTS gives one row holding 0 or 1, so a missing row is not a case to handle here.
  if (Error err = row.Scan(taken)) return Fail(err);
  return taken != 0;
}

Result<std::optional<int64_t>> CategoryRepo::FindTopLevel(const Context& ctx,
                                                          const std::string& name,
                                                          const std::string& type) const {
  int64_t id = 0;
  if (Error err = db_.QueryRow(ctx, kFindTopLevel, {name, type}).Scan(id)) {
    // Finding no row is an answer here, so it becomes an empty optional, while other errors are
    // passed on.
    if (err.Is(db::ErrNoRows())) return std::nullopt;
    return Fail(err);
  }
  return id;
}

// The id is bound last, for the WHERE clause. An id that is not stored updates nothing and still
// counts as success.
Error CategoryRepo::Update(const Context& ctx, const Category& category) const {
  auto done = db_.Write(
      ctx, kUpdateCategory,
      {category.name, category.type, db::NullableInt(category.parent_id), category.sort_order,
       category.icon, FormatStored(category.updated_at), category.id});
  return done ? Error() : done.error();
}

}  // namespace mavrel::infrastructure::repository
