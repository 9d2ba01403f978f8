/*
 * Keeps an ordered list of rules whose positions run 1 to n without gaps. Each change runs in one
 * write transaction that reads the current position or count, fits the wanted position into range,
 * shifts the neighbours and writes the row, so a failure part way leaves the stored order as it
 * was. Reads turn columns back into rules through one shared scanner, and the full listing pairs
 * the rules with the change count they belong to.
 */
#include "infrastructure/repository/rule_repo_impl.hpp"

#include <algorithm>

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/base_names.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// ScanImportRule reads these columns by place, so a column added or moved here must change there
// too.
constexpr std::string_view kSelectRules =
    "SELECT id, position, field, op, text, type, min_amount, max_amount, layout, category_id, "
    "account_id, ignore FROM rules";
// The id settles the order should two rows ever share a position.
constexpr std::string_view kInOrder = " ORDER BY position, id";
constexpr std::string_view kRuleById = " WHERE id=?";
constexpr std::string_view kRuleVersion = "SELECT changes FROM rule_changes";
constexpr std::string_view kCountRules = "SELECT COUNT(*) FROM rules";
constexpr std::string_view kRulePosition = "SELECT position FROM rules WHERE id=?";
// Makes room at a position for a rule other than the given one.
constexpr std::string_view kOpenAt =
    "UPDATE rules SET position = position + 1 WHERE position >= ? AND id <> ?";
// Closes the gap a rule leaves.
constexpr std::string_view kCloseAt =
    "UPDATE rules SET position = position - 1 WHERE position > ? AND id <> ?";
constexpr std::string_view kInsertImportRule =
    "INSERT INTO rules(position, field, op, text, type, min_amount, max_amount, layout, "
    "category_id, account_id, ignore) VALUES(?,?,?,?,?,?,?,?,?,?,?)";
constexpr std::string_view kUpdateImportRule =
    "UPDATE rules SET position=?, field=?, op=?, text=?, type=?, min_amount=?, max_amount=?, "
    "layout=?, category_id=?, account_id=?, ignore=? WHERE id=?";
constexpr std::string_view kDeleteImportRule = "DELETE FROM rules WHERE id=?";

using domain::entity::Rule;

// An absent text becomes the empty alternative of db::Value, which keeps it apart from an empty
// string.
db::Value NullableText(const std::optional<std::string>& text) {
  if (!text) return std::monostate();
  return *text;
}

// The rule's columns after id: position first, as kInsertImportRule and
// kUpdateImportRule take them.
std::vector<db::Value> Columns(const Rule& r) {
  std::optional<std::string> type;
  if (r.type) type = std::string(domain::entity::EntryTypeName(*r.type));
  return {r.position,
          std::string(RuleFieldName(r.field)),
          std::string(RuleOpName(r.op)),
          r.text,
          NullableText(type),
          db::NullableInt(r.min_amount),
          db::NullableInt(r.max_amount),
          NullableText(r.layout),
          db::NullableInt(r.category_id),
          db::NullableInt(r.account_id),
          int64_t{r.ignore}};
}

Result<Rule> ScanImportRule(db::RowScanner& row) {
  Rule r;
  std::string field, op;
  std::optional<std::string> type;
  int64_t ignore = 0;
  if (Error err = row.Scan(r.id, r.position, field, op, r.text, type, r.min_amount, r.max_amount,
                           r.layout, r.category_id, r.account_id, ignore)) {
    return Fail(err);
  }
  const auto f = domain::entity::ParseRuleField(field);
  const auto o = domain::entity::ParseRuleOp(op);
  // An unknown name fails the scan; otherwise the rule would keep the default field or comparison
  // of Rule and match other entries than it was stored for.
  if (!f || !o) return Fail(Error::New("规则的字段或比较方式无法识别: " + field + " " + op));
  r.field = *f;
  r.op = *o;
  if (type) r.type = domain::entity::ParseEntryType(*type);
  r.ignore = ignore != 0;
  return r;
}

// Passing the context of a transaction makes the count part of it, so it still holds when the
// positions are shifted.
Result<int64_t> Count(db::Database& db, const Context& ctx) {
  int64_t n = 0;
  if (Error err = db.QueryRow(ctx, kCountRules).Scan(n)) return Fail(err);
  return n;
}

// The position a rule takes among `n` places: 0 or beyond is the last.
int64_t Place(int64_t wanted, int64_t n) { return wanted <= 0 || wanted > n ? n : wanted; }

}  // namespace

Result<domain::repository::RuleBook> RuleRepo::List(const Context& ctx) const {
  domain::repository::RuleBook book;
  // Both queries read one snapshot. Without it a change between them could pair an old version
  // with newer rules.
  const Error err = db_.ReadSnapshot(ctx, [&](const Context& snap) -> Error {
    if (Error e = db_.QueryRow(snap, kRuleVersion).Scan(book.version)) return e;
    auto rules = db::ReadAll(db_.Query(snap, std::string(kSelectRules) + std::string(kInOrder)),
                             ScanImportRule);
    if (!rules) return rules.error();
    book.rules = std::move(*rules);
    return Error();
  });
  if (err) return Fail(err);
  return book;
}

Result<std::optional<Rule>> RuleRepo::FindById(const Context& ctx, int64_t id) const {
  return db::ReadOptional(
      db_.QueryRow(ctx, std::string(kSelectRules) + std::string(kRuleById), {id}), ScanImportRule);
}

Error RuleRepo::Create(const Context& ctx, Rule& rule) const {
  return db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    auto n = Count(db_, tx);
    if (!n) return n.error();
    // A new rule has one place more than there are rules: with 3 stored, 0 or 99 becomes 4 while 1
    // stays 1. The caller sees the result in its own rule.
    rule.position = Place(rule.position, *n + 1);
    // The rule has no id yet, so 0 is passed, which excludes no stored rule. The shift must come
    // before the INSERT, or the new row would be moved as well.
    if (auto done = db_.Exec(tx, kOpenAt, {rule.position, int64_t{0}}); !done) return done.error();
    auto id = db_.Exec(tx, kInsertImportRule, Columns(rule));
    if (!id) return id.error();
    rule.id = *id;
    return {};
  });
}

Result<bool> RuleRepo::Update(const Context& ctx, Rule& rule) const {
  bool found = false;
  const Error err = db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    int64_t old = 0;
    if (Error e = db_.QueryRow(tx, kRulePosition, {rule.id}).Scan(old)) {
      // A missing rule ends the transaction without an error and leaves found false, so the caller
      // can tell it from a failed query.
      return e.Is(db::ErrNoRows()) ? Error() : e;
    }
    found = true;
    auto n = Count(db_, tx);
    if (!n) return n.error();
    // The rule is already among the n counted, so n itself is the last place, unlike in Create.
    rule.position = Place(rule.position, *n);
    // Closing comes first, as if the rule were taken out, and then its new place is opened. Moving
    // a from 2 to 4 in c a b d gives b 2 and d 3, and nothing is left to shift at 4. Opening first
    // would push d to 5 and closing would bring it back to 4, where it would collide with a.
    if (auto done = db_.Exec(tx, kCloseAt, {old, rule.id}); !done) return done.error();
    if (auto done = db_.Exec(tx, kOpenAt, {rule.position, rule.id}); !done) return done.error();
    std::vector<db::Value> args = Columns(rule);
    // The id fills the last placeholder, the one in WHERE, after the columns.
    args.emplace_back(rule.id);
    auto done = db_.Exec(tx, kUpdateImportRule, args);
    return done ? Error() : done.error();
  });
  if (err) return Fail(err);
  return found;
}

Result<bool> RuleRepo::Delete(const Context& ctx, int64_t id) const {
  bool found = false;
  const Error err = db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    int64_t old = 0;
    if (Error e = db_.QueryRow(tx, kRulePosition, {id}).Scan(old)) {
      return e.Is(db::ErrNoRows()) ? Error() : e;
    }
    found = true;
    if (auto done = db_.Exec(tx, kDeleteImportRule, {id}); !done) return done.error();
    // The row is already gone, so the id excludes nothing here. After deleting position 2 of 4,
    // the rules at 3 and 4 move to 2 and 3.
    auto done = db_.Exec(tx, kCloseAt, {old, id});
    return done ? Error() : done.error();
  });
  if (err) return Fail(err);
  return found;
}

}  // namespace mavrel::infrastructure::repository
