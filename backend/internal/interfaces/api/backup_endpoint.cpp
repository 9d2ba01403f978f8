#include "interfaces/api/backup_endpoint.hpp"

#include <fmt/format.h>

#include <string>

#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

void BackupEndpoint::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/backup", *this, &BackupEndpoint::Backup);
}

void BackupEndpoint::Backup(httpserver::ResponseWriter& w, const httpserver::Request&) const {
  // The headers go out with the first byte of the copy, so a failure before
  // it is still an ordinary JSON answer.
  const std::string name = backups_.NameNow();
  bool started = false;
  auto err = backups_.Download([&](std::string_view bytes) {
    if (!started) {
      started = true;
      w.SetHeader("Content-Type", "application/vnd.sqlite3");
      w.SetHeader("Content-Disposition", fmt::format("attachment; filename=\"{}\"", name));
    }
    return w.Write(bytes);
  });
  if (err) WriteErrorBody(w, 500, err.Text());
}

}  // namespace mavrel::interfaces::api
