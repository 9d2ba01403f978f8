// The transfers an import wrote, by the row of the file each came from.
#include "infrastructure/repository/import_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// Served by idx_import_transfers_row; a transfer deleted since is no match.
constexpr std::string_view kFindImportedTransfer =
    "SELECT 1 FROM import_transfers AS i JOIN transfers AS t ON t.id = i.transfer_id "
    "WHERE i.layout = ? AND i.row_key = ? LIMIT 1";
constexpr std::string_view kNoteImportedTransfer =
    "INSERT INTO import_transfers(transfer_id, layout, row_key) VALUES (?, ?, ?)";

}  // namespace

base::Result<std::vector<bool>> ImportRepo::FindImportedTransfers(
    const base::Context& ctx, std::string_view layout, std::span<const std::string> keys) const {
  std::vector<bool> found;
  for (const std::string& key : keys) {
    int64_t one = 0;
    const base::Error err =
        db_.QueryRow(ctx, kFindImportedTransfer, {std::string(layout), key}).Scan(one);
    if (err && !err.Is(db::ErrNoRows())) return base::Fail(err);
    found.push_back(!err);
  }
  return found;
}

base::Error ImportRepo::NoteImportedTransfer(const base::Context& ctx, int64_t transfer_id,
                                             std::string_view layout, std::string_view key) const {
  auto done =
      db_.Write(ctx, kNoteImportedTransfer, {transfer_id, std::string(layout), std::string(key)});
  return done ? base::Error() : done.error();
}

}  // namespace mavrel::infrastructure::repository
