#pragma once

#include "application/backup_app.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// A copy of the whole database as a download. The use case must outlive
// this object.
class BackupEndpoint {
 public:
  explicit BackupEndpoint(const application::BackupApp& backups) : backups_(backups) {}

  BackupEndpoint(const BackupEndpoint&) = delete;
  BackupEndpoint& operator=(const BackupEndpoint&) = delete;

  // Installs GET /api/backup. This object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  void Backup(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::BackupApp& backups_;
};

}  // namespace mavrel::interfaces::api
