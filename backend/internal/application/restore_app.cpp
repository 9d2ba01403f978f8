/*
 * Runs the backup first and the swap second, wrapping a backup error so that it still matches its
 * cause, and passing a swap error through unchanged.
 */
#include "application/restore_app.hpp"

namespace mavrel::application {

base::Result<RestoreOutcome> RestoreApp::Replace(
    const domain::repository::StagedLedger& staged) const {
  auto backup = backups_.BackUpNow();
  if (!backup)
    return base::Fail(
        base::Error::Wrap(backup.error(), "恢复前备份当前账本失败: " + backup.error().Text()));
  if (auto err = staged.ReplaceLive()) return base::Fail(err);
  return RestoreOutcome{staged.Facts().entries, staged.Facts().categories, std::move(*backup)};
}

}  // namespace mavrel::application
