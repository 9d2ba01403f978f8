#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/import/import_file.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/import_repository.hpp"

namespace mavrel::application {

// What the person chose for an import.
struct ImportChoices {
  bool create_categories = true;  // create the categories the file names and storage lacks
  bool skip_duplicates = true;    // leave out rows that duplicate a stored entry or an earlier row
  // A category name of the file booked under an existing category id.
  std::vector<std::pair<std::string, int64_t>> map;
  // The roles of the columns of a table of no known layout.
  std::optional<std::vector<import::ColumnRole>> columns;
};

// A row of the file as the entry it becomes: `txn` has category_id 0 while
// its category is still to be created, and `new_category` is then an index
// into ImportPlan::new_categories. The import hands the same object to
// storage, so a large file is not held twice.
struct PlannedEntry : domain::repository::ImportEntry {
  int64_t line = 0;
  std::string category;    // the name of the category it is booked under
  bool duplicate = false;  // same type, amount, happened-at and note as one before
};

// A category the import would create.
struct NewCategory {
  std::string name;
  std::string type;
};

// What an import of a file would do.
struct ImportPlan {
  import::Layout layout = import::Layout::kUnknown;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> sample;  // an unknown layout's first rows
  std::vector<PlannedEntry> entries;             // in file order
  std::vector<import::RowIssue> skipped;
  std::vector<import::RowIssue> errors;  // an import fails on the first of them
  std::vector<NewCategory> new_categories;
  int64_t duplicates = 0;
};

// What an import did.
struct ImportOutcome {
  int64_t entries_created = 0;
  int64_t categories_created = 0;
  int64_t rows_skipped = 0;
};

// Reads a CSV file of entries (this program's export, a payment app's bill,
// or any table with the roles of its columns) and writes its entries.
class ImportApp {
 public:
  ImportApp(const domain::repository::CategoryRepository& cat_repo,
            const domain::repository::ImportRepository& import_repo, const domain::Clock& clock);

  // What Import would do with the same text and choices; writes nothing.
  // A mapped category id that names no category is ErrTxnCategoryNotFound
  // wrapped as "分类不存在: <id>".
  base::Result<ImportPlan> Preview(const base::Context& ctx, std::string_view text,
                                   const ImportChoices& choices) const;
  // Writes every entry of the file in one transaction, or nothing. Fails
  // with ErrImportLayoutUnknown when the layout is unknown and no roles were
  // given, and with ErrImportRowUnreadable wrapped as "第 N 行: <reason>" for
  // the first row that cannot be read.
  base::Result<ImportOutcome> Import(const base::Context& ctx, std::string_view text,
                                     const ImportChoices& choices) const;

 private:
  const domain::repository::CategoryRepository& cat_repo_;
  const domain::repository::ImportRepository& import_repo_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
