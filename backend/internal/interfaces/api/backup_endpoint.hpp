#pragma once

#include "application/backup_app.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// GET /api/backup: a copy of the whole database as a download.
class BackupEndpoint : public Routes {
 public:
  explicit BackupEndpoint(const application::BackupApp& backups);
};

}  // namespace mavrel::interfaces::api
