#include "interfaces/api/backup_endpoint.hpp"

#include <fmt/format.h>

#include <string>

#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {
namespace {

struct BackupUses {
  const application::BackupApp& backups;
};

void Backup(const BackupUses& u, httpserver::ResponseWriter& w, const httpserver::Request&) {
  // The headers go out with the first byte of the copy, so a failure before
  // it is still an ordinary JSON answer.
  const std::string name = u.backups.NameNow();
  bool started = false;
  auto err = u.backups.Download([&](std::string_view bytes) {
    if (!started) {
      started = true;
      w.SetHeader("Content-Type", "application/vnd.sqlite3");
      w.SetHeader("Content-Disposition", fmt::format("attachment; filename=\"{}\"", name));
    }
    return w.Write(bytes);
  });
  if (err) WriteErrorBody(w, 500, err.Text());
}

}  // namespace

BackupEndpoint::BackupEndpoint(const application::BackupApp& backups) {
  Add("GET /api/backup", BackupUses{backups}, Backup);
}

}  // namespace mavrel::interfaces::api
