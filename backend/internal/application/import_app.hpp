#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/entry_planner.hpp"
#include "application/import/column_roles.hpp"
#include "application/import/file_layout.hpp"
#include "application/seen_entries.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/entry_type.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/import_repository.hpp"
#include "domain/repository/rule_repository.hpp"

namespace mavrel::application {

// A category name of the file booked under an existing category id, for
// the rows of one type only when `type` is given.
struct CategoryMapping {
  std::string name;
  int64_t id = 0;
  std::optional<domain::entity::EntryType> type;
};

// What the person chose for an import.
struct ImportChoices {
  bool create_categories = true;  // create the categories the file names and storage lacks
  bool skip_duplicates = true;    // leave out rows that duplicate a stored entry or an earlier row
  // A mapping for the rows of one type wins over one for both.
  std::vector<CategoryMapping> map;
  // The roles of the columns of a table of no known layout.
  std::optional<std::vector<import::ColumnRole>> columns;
  // The rules version the preview used: an import refuses to go on once the
  // rules have changed since. Absent: the rules as they are.
  std::optional<int64_t> rules_version;
  // By line, rows the person chose to keep although they resemble a stored
  // entry of another source, and rows to leave out.
  std::set<int64_t> keep_rows;
  std::set<int64_t> skip_rows;
  // The stored category the person chose by hand for a row, by its line.
  std::map<int64_t, int64_t> line_categories;
  // The account each payment text of the file books its rows on; a neutral
  // row whose two sides are both here becomes a transfer.
  AccountMap accounts;

  // Whether the entry is left out: an exact duplicate when those are
  // skipped, a row chosen to be left out, and by default a row that
  // resembles a stored entry of the same order number, unless kept.
  bool Skips(const PlannedEntry& e) const;
};

// A text of the file and the rows that hold it.
struct TextCount {
  std::string text;
  int64_t rows = 0;
};

// What an import of a file would do.
struct ImportPlan {
  // A preview lists this many entries at most.
  static constexpr size_t kShownEntries = 200;

  import::Layout layout = import::Layout::kUnknown;
  std::vector<std::string> header;               // each cell cut to kShownCellCharacters
  std::vector<std::vector<std::string>> sample;  // an unknown layout's first rows, cut likewise
  std::vector<PlannedEntry> entries;             // the first kShownEntries, in file order
  int64_t entry_count = 0;                       // entries the file plans in all
  int64_t importable = 0;    // the entries an import with the same choices would write
  import::IssueLog skipped;  // in file order
  import::IssueLog errors;   // in file order; an import fails on the first of them
  std::vector<NewCategory> new_categories;
  int64_t duplicates = 0;
  int64_t possible_duplicates = 0;  // entries resembling a stored one of another source
  // A bill's own spending line, and the expense entries the plan counts
  // beside it.
  std::optional<import::BillSummary> bill_summary;
  import::BillSummary counted;
  int64_t rules_version = 0;  // the version of the rules the plan used
  // The payment texts of the entries and neutral rows, and the other sides
  // of the neutral rows that could become transfers: most rows first.
  std::vector<TextCount> payment_methods;
  std::vector<TextCount> counterparts;
  std::vector<PlannedTransfer> transfers;  // the first kShownEntries, in file order
  int64_t transfer_count = 0;              // the transfers an import would write
};

// What an import did.
struct ImportOutcome {
  import::Layout layout = import::Layout::kUnknown;
  int64_t entries_created = 0;
  int64_t categories_created = 0;
  int64_t rows_skipped = 0;
  // The transfers still to write, in the order the entries were written:
  // ImportApp leaves them to the writer of transfers.
  std::vector<PlannedTransfer> transfers;
  // The transfers written; nullopt when no payment text was mapped to an
  // account, so that none could be.
  std::optional<int64_t> transfers_created;
};

// Reads a CSV file of entries (this program's export, a payment app's bill,
// or any table with the roles of its columns) and writes its entries. Memory
// grows with the file by tens of bytes a row at most: rows are planned one
// by one and only what must be remembered of each is kept.
class ImportApp {
 public:
  ImportApp(const domain::repository::CategoryRepository& cat_repo,
            const domain::repository::ImportRepository& import_repo,
            const domain::repository::RuleRepository& rule_repo, const domain::Clock& clock);

  // What Import would do with the same text and choices; writes nothing.
  // A mapped category id that names no category is ErrTxnCategoryNotFound
  // wrapped as "分类不存在: <id>"; a mapping that books a row under a
  // category of the other type is ErrImportTypeMismatch; a header of more
  // than kMaxColumns cells is ErrImportTooManyColumns.
  base::Result<ImportPlan> Preview(const base::Context& ctx, std::string_view text,
                                   const ImportChoices& choices) const;
  // Writes every entry of the file in one transaction, or nothing. Fails
  // as Preview does, with ErrImportLayoutUnknown when the layout is unknown
  // and no roles were given, and with ErrImportRowUnreadable wrapped as
  // "第 N 行: <reason>" for the first row that cannot be read, and with
  // ErrImportRulesChanged when the rules are no longer those of the preview.
  base::Result<ImportOutcome> Import(const base::Context& ctx, std::string_view text,
                                     const ImportChoices& choices) const;

 private:
  struct Pass;
  // Reads the rules and categories, finds the layout with `csv` and sets
  // up the planner.
  base::Error Begin(const base::Context& ctx, const ImportChoices& choices, Pass& pass,
                    import::CsvReader& csv) const;
  // Marks the entries of `batch` that repeat a stored entry or an earlier
  // row, and those that resemble a stored entry of another source.
  base::Error CheckBatch(const base::Context& ctx, Pass& pass, SeenEntries& seen,
                         std::vector<PlannedEntry>& batch) const;
  // Marks the transfers that an earlier import wrote from the same row, or
  // that repeat an earlier row.
  base::Error CheckTransfers(const base::Context& ctx, Pass& pass) const;
  // Reads the file once, handing each planned entry, its duplicate flag set,
  // to `visit` in file order; the planned transfers stay in `pass`.
  base::Error Walk(const base::Context& ctx, std::string_view text, const ImportChoices& choices,
                   Pass& pass, const std::function<void(PlannedEntry&&)>& visit) const;
  // Writes the entries whose rows begin at `offsets`, in that order, and
  // the new categories marked in `used`.
  // Where the entries to write begin in the file, and the category chosen
  // by hand for each, if any.
  struct RowsToWrite {
    const std::vector<size_t>& offsets;
    const std::vector<std::optional<int64_t>>& chosen;
  };
  base::Error Write(const base::Context& ctx, std::string_view text, const ImportChoices& choices,
                    Pass& pass, const RowsToWrite& rows, const std::vector<bool>& used) const;

  const domain::repository::CategoryRepository& cat_repo_;
  const domain::repository::ImportRepository& import_repo_;
  const domain::repository::RuleRepository& rule_repo_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
