#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/repository/transaction_filter.hpp"
#include "infrastructure/db/value.hpp"

namespace mavrel::infrastructure::repository {

// SQL conditions joined by AND and their positional parameters, in order.
struct Conditions {
  std::vector<std::string> terms;
  std::vector<db::Value> args;

  void Add(std::string term, db::Value arg) {
    terms.push_back(std::move(term));
    args.push_back(std::move(arg));
  }
  void Append(const Conditions& more) {
    terms.insert(terms.end(), more.terms.begin(), more.terms.end());
    args.insert(args.end(), more.args.begin(), more.args.end());
  }
  // Empty without conditions, else " WHERE " and the terms joined by " AND ".
  std::string Where() const;
  // Empty without conditions, else " AND " and the terms joined by " AND ".
  std::string And() const;
};

// A SELECT of the rows or the derived totals and its parameters; several
// are joined by UNION ALL.
struct Source {
  std::string sql;
  std::vector<db::Value> args;

  void Union(std::string_view select, const Conditions& c) {
    if (!sql.empty()) sql += " UNION ALL ";
    sql += select;
    sql += c.Where();
    args.insert(args.end(), c.args.begin(), c.args.end());
  }
};

// Column names are written with `table` in front ("t." or empty).
//
// Terms on type and category id, the columns the rows share with the
// derived totals.
Conditions KeyConditions(const domain::repository::TransactionFilter& filter,
                         std::string_view table = "");
// How a note search of three or more characters uses the note index: to
// find the rows (for sums and counts), as a test of each row met on a walk
// of another index (for a page in date order), or not at all, the walk
// reading each row's note (when it meets fewer rows than the index holds
// matches). An account is found through its index in the first case and
// looked up per row in the others.
enum class NoteIndexUse { kFindRows, kTestRows, kNone };

// Terms on the account, the amount and the note, which only the rows hold
// (the account through the entry's side row).
Conditions RowOnlyConditions(const domain::repository::TransactionFilter& filter,
                             std::string_view table = "",
                             NoteIndexUse use = NoteIndexUse::kFindRows);
bool HasRowOnlyConditions(const domain::repository::TransactionFilter& filter);
// Whether the note search goes through the note index (three characters or
// more of valid UTF-8).
bool UsesNoteIndex(const domain::repository::TransactionFilter& filter);
// Whether the note index alone gives exactly the rows whose notes contain
// the text (case folded for Latin letters only), with no row read to check.
bool NoteIndexDecides(const domain::repository::TransactionFilter& filter);
// The note text as the note index's query (one phrase).
std::string NoteMatchQuery(const domain::repository::TransactionFilter& filter);
// Every condition of the filter over the rows: type, category, bounds,
// amount, note.
Conditions FilterConditions(const domain::repository::TransactionFilter& filter,
                            std::string_view table = "",
                            NoteIndexUse use = NoteIndexUse::kFindRows);

// The filter's bounds as stored time text.
std::optional<std::string> StoredStart(const domain::repository::TransactionFilter& filter);
std::optional<std::string> StoredEnd(const domain::repository::TransactionFilter& filter);

}  // namespace mavrel::infrastructure::repository
