/*
 * Keeps recurring rules in one table and their dates in another, where each date has a state and
 * perhaps the id of an entry. Creating, updating, deleting and finding a rule come from
 * RecordRepo, steered by the table description built here. All reads of rules share one column
 * list and one scanner, which takes a further text column for the date some queries add. Record
 * puts dates in, and Decide moves a pending one to another state.
 */
#include "infrastructure/repository/recurring_repo_impl.hpp"

#include <algorithm>
#include <string>

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/base_names.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// ScanRule reads these by position, so a column added or moved here must change there too. Being a
// macro, the list joins the neighbouring literals at compile time. It expects the rules table
// under the alias r.
#define MAVREL_RULE_COLUMNS                                                              \
  "r.id, r.type, r.amount, r.category_id, r.account_id, r.note, r.start_date, r.every, " \
  "r.unit, r.end_date, r.count, r.mode, r.time_of_day, r.created_at, r.updated_at"

// Twelve fields in the order of RuleFields, then the two times that RecordRepo::Create appends,
// which makes fourteen values.
constexpr std::string_view kInsertRule =
    "INSERT INTO recurring_rules(type, amount, category_id, account_id, note, start_date, every, "
    "unit, end_date, count, mode, time_of_day, created_at, updated_at) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The same twelve fields, then updated_at and the id. created_at is left out, so an update keeps
// the original one.
constexpr std::string_view kUpdateRule =
    "UPDATE recurring_rules SET type=?, amount=?, category_id=?, account_id=?, note=?, "
    "start_date=?, every=?, unit=?, end_date=?, count=?, mode=?, time_of_day=?, updated_at=? "
    "WHERE id=?";
// The dates go first, so that the rule's delete holds without foreign keys too.
constexpr std::string_view kDeleteRule =
    "DELETE FROM recurring_occurrences WHERE rule_id=?;DELETE FROM recurring_rules WHERE id=?";
// Must equal the number of placeholders in kDeleteRule: RecordRepo::Delete binds the id this many
// times, here as {id, id}.
constexpr size_t kDeleteRuleStatements = 2;
// Every read of rules has one text column after the rule's own: here none.
constexpr std::string_view kFindRule =
    "SELECT " MAVREL_RULE_COLUMNS ", NULL FROM recurring_rules AS r WHERE r.id=?";
// The latest date of each rule: one seek to the end of its (rule_id, date) key.
constexpr std::string_view kListRules =
    "SELECT " MAVREL_RULE_COLUMNS
    ", (SELECT MAX(o.date) FROM recurring_occurrences AS o WHERE o.rule_id = r.id) "
    "FROM recurring_rules AS r ORDER BY r.id";
// Without matching rows MAX still yields one row, holding NULL, so a rule without dates is not a
// missing row. The text maximum is the latest date only because the stored form sorts in date
// order.
constexpr std::string_view kLastDecided =
    "SELECT MAX(date) FROM recurring_occurrences WHERE rule_id=?";
constexpr std::string_view kRecordInto =
    "INSERT INTO recurring_occurrences(rule_id, date, state, txn_id) VALUES";
// One group per date; its four places match the four arguments Record adds for each.
constexpr std::string_view kRecordValues = "(?,?,?,?)";
// Dates go in by this many per statement, one statement per batch rather
// than per date; full batches repeat one text, whose statement is kept.
constexpr size_t kRecordsPerInsert = 200;
constexpr std::string_view kStateOf =
    "SELECT state FROM recurring_occurrences WHERE rule_id=? AND date=?";
// The condition on the state lets a date be decided once: one that has already left pending is not
// changed again.
constexpr std::string_view kDecide =
    "UPDATE recurring_occurrences SET state=?, txn_id=? "
    "WHERE rule_id=? AND date=? AND state='pending'";
// The partial index idx_recurring_pending holds exactly these rows, in this order.
constexpr std::string_view kListPending =
    "SELECT " MAVREL_RULE_COLUMNS
    ", o.date FROM recurring_occurrences AS o JOIN recurring_rules AS r ON r.id = o.rule_id "
    "WHERE o.state='pending' ORDER BY o.date, o.rule_id";

#undef MAVREL_RULE_COLUMNS

using domain::entity::CalendarDate;
using domain::entity::FormatCalendarDate;
using domain::entity::RecurringRule;

// Names both the field and the text found, as in "recurring rule: bad unit x" for a unit stored as
// x.
Error Corrupt(std::string_view what, std::string_view text) {
  return Error::New(std::string("recurring rule: bad ") + std::string(what) + " " +
                    std::string(text));
}

Result<CalendarDate> ReadDate(const std::string& text) {
  const auto date = domain::entity::ParseCalendarDate(text);
  if (!date) return Fail(Corrupt("date", text));
  return *date;
}

// The fields of the rule's columns, read as texts and numbers.
struct RuleColumns {
  std::string type, note, start_date, unit, mode, time_of_day, created_at, updated_at;
  // NULL in the column means that the rule has no end date.
  std::optional<std::string> end_date;
};

// Turns the texts of a rule's columns into its fields; a value this
// program never writes is an error that names it.
Error Interpret(const RuleColumns& c, RecurringRule& rule) {
  const auto type = domain::entity::ParseEntryType(c.type);
  const auto unit = domain::entity::ParseRepeatUnit(c.unit);
  const auto mode = domain::entity::ParseRuleMode(c.mode);
  const auto minute = domain::entity::ParseTimeOfDay(c.time_of_day);
  // These test whether parsing gave a value, not the value itself, so midnight, minute 0, passes.
  // The first bad column is the one reported, and the rule may be left partly filled on a later
  // error, so callers drop it then.
  if (!type) return Corrupt("type", c.type);
  if (!unit) return Corrupt("unit", c.unit);
  if (!mode) return Corrupt("mode", c.mode);
  if (!minute) return Corrupt("time", c.time_of_day);
  rule.type = *type;
  rule.schedule.unit = *unit;
  rule.mode = *mode;
  rule.minute_of_day = *minute;
  auto start = ReadDate(c.start_date);
  if (!start) return start.error();
  rule.schedule.start = *start;
  if (c.end_date) {
    auto end = ReadDate(*c.end_date);
    if (!end) return end.error();
    rule.schedule.end = *end;
  }
  auto created = domain::entity::ParseRfc3339(c.created_at);
  if (!created) return created.error();
  rule.created_at = *created;
  auto updated = domain::entity::ParseRfc3339(c.updated_at);
  if (!updated) return updated.error();
  rule.updated_at = *updated;
  return {};
}

// Reads the fifteen rule columns and the text column after them into `extra`.
Result<RecurringRule> ScanRule(db::RowScanner& row, std::optional<std::string>& extra) {
  RecurringRule rule;
  RuleColumns c;
  // The targets stand in the order of MAVREL_RULE_COLUMNS, with the extra column last. Numbers go
  // straight into the rule, while texts that need parsing wait in `c`.
  if (Error err =
          row.Scan(rule.id, c.type, rule.amount, rule.category_id, rule.account_id, c.note,
                   c.start_date, rule.schedule.every, c.unit, c.end_date, rule.schedule.count,
                   c.mode, c.time_of_day, c.created_at, c.updated_at, extra)) {
    return Fail(err);
  }
  // Interpret does not read the note, so it can be moved out beforehand.
  rule.note = std::move(c.note);
  if (Error err = Interpret(c, rule)) return Fail(err);
  return rule;
}

// A rule and, when one is decided, its latest date.
Result<domain::repository::RuleProgress> ScanProgress(db::RowScanner& row) {
  std::optional<std::string> last;
  auto rule = ScanRule(row, last);
  if (!rule) return Fail(rule.error());
  domain::repository::RuleProgress progress{std::move(*rule), std::nullopt};
  // NULL here comes from a rule that has no dates yet; its progress then has no last date, which
  // is not an error.
  if (last) {
    auto date = ReadDate(*last);
    if (!date) return Fail(date.error());
    progress.last_decided = *date;
  }
  return progress;
}

// A rule and one of its pending dates.
Result<domain::repository::PendingOccurrence> ScanPending(db::RowScanner& row) {
  std::optional<std::string> date_text;
  // The query yields one row per pending date, so a rule with three of them is read three times,
  // each with its own copy of the rule.
  auto rule = ScanRule(row, date_text);
  if (!rule) return Fail(rule.error());
  auto date = ReadDate(date_text.value_or(""));
  if (!date) return Fail(date.error());
  return domain::repository::PendingOccurrence{std::move(*rule), *date};
}

// A stored rule, which has no text column after its own.
Result<RecurringRule> ScanStoredRule(db::RowScanner& row) {
  // Takes the NULL that kFindRule selects in the extra place, so that a single lookup can use the
  // same scanner as the lists.
  std::optional<std::string> none;
  return ScanRule(row, none);
}

// The fields every write of a rule sets, in the order of its columns.
std::vector<db::Value> RuleFields(const RecurringRule& rule) {
  const auto& s = rule.schedule;
  // The order is that of the placeholders in both kInsertRule and kUpdateRule; a change here must
  // be made in both. The times and the id are not included, since RecordRepo appends them.
  return {std::string(domain::entity::EntryTypeName(rule.type)),
          rule.amount,
          rule.category_id,
          db::NullableInt(rule.account_id),
          rule.note,
          FormatCalendarDate(s.start),
          s.every,
          std::string(domain::entity::RepeatUnitName(s.unit)),
          s.end ? db::Value(FormatCalendarDate(*s.end)) : db::Value(),
          db::NullableInt(s.count),
          std::string(domain::entity::RuleModeName(rule.mode)),
          domain::entity::FormatTimeOfDay(rule.minute_of_day)};
}

// RecordRepo keeps only a reference to its table, so this has to live as long as any repository;
// at namespace scope it does.
constexpr RecordTable<RecurringRule> kRuleTable{.insert = kInsertRule,
                                                .update = kUpdateRule,
                                                .remove = kDeleteRule,
                                                .remove_statements = kDeleteRuleStatements,
                                                .find = kFindRule,
                                                .fields = RuleFields,
                                                .read = ScanStoredRule};

}  // namespace

RecurringRepo::RecurringRepo(db::Database& db) : RecordRepo(db, kRuleTable) {}

Result<std::optional<CalendarDate>> RecurringRepo::LastDecided(const Context& ctx,
                                                               int64_t rule_id) const {
  std::optional<std::string> last;
  if (Error err = db_.QueryRow(ctx, kLastDecided, {rule_id}).Scan(last)) return Fail(err);
  // Reports success with no date, as distinct from a failed read.
  if (!last) return std::nullopt;
  auto date = ReadDate(*last);
  if (!date) return Fail(date.error());
  return std::optional<CalendarDate>(*date);
}

Result<std::vector<domain::repository::RuleProgress>> RecurringRepo::List(
    const Context& ctx) const {
  // The latest date is a subquery rather than a join, so rules without dates are listed as well.
  return db::ReadAll(db_.Query(ctx, kListRules), ScanProgress);
}

Error RecurringRepo::Record(const Context& ctx, int64_t rule_id,
                            std::span<const domain::repository::DateRecord> records) const {
  // One transaction spans all the batches, so that the dates are recorded together: 450 records go
  // in as 200, 200 and 50, and an error in the last must not leave the first 400 behind. An empty
  // span runs no insert.
  return db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    for (size_t begin = 0; begin < records.size(); begin += kRecordsPerInsert) {
      const auto batch =
          records.subspan(begin, std::min(kRecordsPerInsert, records.size() - begin));
      std::string sql(kRecordInto);
      std::vector<db::Value> args;
      // Four arguments per date give at most 800 for a full batch, under the 999 that older SQLite
      // builds allow in one statement by default.
      args.reserve(batch.size() * 4);
      for (const auto& r : batch) {
        // Compares addresses to recognise the first record of the batch, which takes no comma: two
        // records give "(?,?,?,?),(?,?,?,?)" after VALUES.
        if (&r != batch.data()) sql += ',';
        sql += kRecordValues;
        args.insert(args.end(), {rule_id, FormatCalendarDate(r.date),
                                 std::string(domain::entity::OccurrenceStateName(r.state)),
                                 db::NullableInt(r.txn_id)});
      }
      // Uses the context handed in by the transaction, not the outer one, so that the insert
      // belongs to it.
      if (auto done = db_.Exec(tx, sql, args); !done) return done.error();
    }
    return {};
  });
}

Result<std::optional<domain::entity::OccurrenceState>> RecurringRepo::StateOf(
    const Context& ctx, int64_t rule_id, CalendarDate date) const {
  std::string text;
  if (Error err = db_.QueryRow(ctx, kStateOf, {rule_id, FormatCalendarDate(date)}).Scan(text)) {
    // A date never recorded is a normal answer, not a failure; other errors are passed on.
    if (err.Is(db::ErrNoRows())) return std::nullopt;
    return Fail(err);
  }
  const auto state = domain::entity::ParseOccurrenceState(text);
  if (!state) return Fail(Corrupt("state", text));
  return state;
}

Error RecurringRepo::Decide(const Context& ctx, int64_t rule_id, CalendarDate date,
                            domain::entity::OccurrenceState state,
                            std::optional<int64_t> txn_id) const {
  // The arguments follow the placeholders of kDecide: first what is set, then what picks the row.
  // Without an entry id the column becomes NULL.
  auto done = db_.Write(ctx, kDecide,
                        {std::string(domain::entity::OccurrenceStateName(state)),
                         db::NullableInt(txn_id), rule_id, FormatCalendarDate(date)});
  return done ? Error() : done.error();
}

Result<std::vector<domain::repository::PendingOccurrence>> RecurringRepo::ListPending(
    const Context& ctx) const {
  // Oldest dates come first, and rules sharing a date follow by id, as the query orders them.
  return db::ReadAll(db_.Query(ctx, kListPending), ScanPending);
}

}  // namespace mavrel::infrastructure::repository
