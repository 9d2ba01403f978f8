#include "infrastructure/repository/conditions.hpp"

#include <fmt/format.h>

#include "base/ascii.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::repository::TransactionFilter;

// The note index finds candidates; it folds the case of more than Latin
// letters, so LIKE (which folds only ASCII) decides.
constexpr std::string_view kNoteIndexed =
    "{}{}id IN (SELECT rowid FROM txn_note_search WHERE txn_note_search MATCH ?)";
constexpr std::string_view kNoteLike = "{}note LIKE ? ESCAPE '\\'";
// LIKE ends its pattern at a NUL; instr compares every byte, and lower()
// folds the same ASCII letters LIKE does.
constexpr std::string_view kNoteHolds = "instr(lower({}note), lower(?))>0";
// An entry's account, from its side row: found through the account's index
// (for sums and counts), or looked up for each row met on a walk.
constexpr std::string_view kAccountFinds =
    "{}id IN (SELECT transaction_id FROM entry_accounts WHERE account_id=?)";
constexpr std::string_view kAccountTests =
    "(SELECT account_id FROM entry_accounts WHERE transaction_id={}id)=?";
// The note index is made of three-character pieces: shorter texts are found
// by reading the notes.
constexpr size_t kIndexedLength = 3;

// The number of characters of valid UTF-8 text; nullopt for other bytes.
std::optional<size_t> Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t width = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC2 ? 2
                                        : 0;
    if (width == 0 || lead > 0xF4 || i + width > text.size()) return std::nullopt;
    for (size_t k = 1; k < width; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
    }
    i += width;
  }
  return count;
}

// "%text%" with "%", "_" and the escape character itself taken literally.
std::string ContainsPattern(std::string_view text) {
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

// The text as one FTS5 phrase.
std::string Phrase(std::string_view text) {
  std::string phrase = "\"";
  for (const char c : text) {
    if (c == '"') phrase += '"';
    phrase += c;
  }
  phrase += '"';
  return phrase;
}

std::string Term(std::string_view table, std::string_view column_and_test) {
  return fmt::format("{}{}", table, column_and_test);
}

// The happened_at bounds, compared as stored time text.
Conditions BoundConditions(const std::optional<std::string>& start,
                           const std::optional<std::string>& end, std::string_view table) {
  Conditions c;
  if (start) c.Add(Term(table, "happened_at>=?"), *start);
  if (end) c.Add(Term(table, "happened_at<=?"), *end);
  return c;
}

}  // namespace

std::string Conditions::Where() const {
  return terms.empty() ? "" : " WHERE " + fmt::format("{}", fmt::join(terms, " AND "));
}

std::string Conditions::And() const {
  return terms.empty() ? "" : " AND " + fmt::format("{}", fmt::join(terms, " AND "));
}

Conditions KeyConditions(const TransactionFilter& filter, std::string_view table) {
  Conditions c;
  if (!filter.type.empty()) c.Add(Term(table, "type=?"), filter.type);
  if (filter.category_id) c.Add(Term(table, "category_id=?"), *filter.category_id);
  return c;
}

bool HasRowOnlyConditions(const TransactionFilter& filter) {
  return filter.min_amount || filter.max_amount || !filter.note_contains.empty() ||
         filter.account_id;
}

bool UsesNoteIndex(const TransactionFilter& filter) {
  // A NUL ends an FTS5 query text.
  if (filter.note_contains.find('\0') != std::string::npos) return false;
  const auto length = Utf8Length(filter.note_contains);
  return length && *length >= kIndexedLength;
}

bool NoteIndexDecides(const TransactionFilter& filter) {
  // The index folds the case of every letter, LIKE only of ASCII ones. Of
  // the letters outside ASCII only the Kelvin sign and the long s fold to
  // ASCII ones (k and s), so a text of other ASCII characters matches the
  // same notes either way. A NUL ends a text for LIKE, not for the index.
  if (!UsesNoteIndex(filter)) return false;
  for (const char c : filter.note_contains) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) return false;
    if (base::AsciiLower(c) == 'k' || base::AsciiLower(c) == 's') return false;
  }
  return true;
}

std::string NoteMatchQuery(const TransactionFilter& filter) { return Phrase(filter.note_contains); }

Conditions RowOnlyConditions(const TransactionFilter& filter, std::string_view table,
                             NoteIndexUse use) {
  Conditions c;
  if (filter.account_id) {
    // Unqualified, the id is the entries' own: the side table has none.
    const std::string_view form = use == NoteIndexUse::kFindRows ? kAccountFinds : kAccountTests;
    c.Add(fmt::format(fmt::runtime(form), table), *filter.account_id);
  }
  if (filter.min_amount) c.Add(Term(table, "amount>=?"), *filter.min_amount);
  if (filter.max_amount) c.Add(Term(table, "amount<=?"), *filter.max_amount);
  if (const std::string& text = filter.note_contains; !text.empty()) {
    if (UsesNoteIndex(filter) && use != NoteIndexUse::kNone) {
      // The unary plus keeps the planner from looking the rows up by id.
      const std::string_view plus = use == NoteIndexUse::kTestRows ? "+" : "";
      c.Add(fmt::format(kNoteIndexed, plus, table), Phrase(text));
    }
    if (text.find('\0') != std::string::npos) {
      c.Add(fmt::format(kNoteHolds, table), text);
    } else {
      c.Add(fmt::format(kNoteLike, table), ContainsPattern(text));
    }
  }
  return c;
}

Conditions FilterConditions(const TransactionFilter& filter, std::string_view table,
                            NoteIndexUse use) {
  Conditions c = KeyConditions(filter, table);
  c.Append(BoundConditions(StoredStart(filter), StoredEnd(filter), table));
  c.Append(RowOnlyConditions(filter, table, use));
  return c;
}

std::optional<std::string> StoredStart(const TransactionFilter& filter) {
  if (!filter.start) return std::nullopt;
  return domain::entity::FormatStored(*filter.start);
}

std::optional<std::string> StoredEnd(const TransactionFilter& filter) {
  if (!filter.end) return std::nullopt;
  return domain::entity::FormatStored(*filter.end);
}

}  // namespace mavrel::infrastructure::repository
