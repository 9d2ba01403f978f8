#pragma once

#include <memory>
#include <string>

#include "application/backup_app.hpp"
#include "domain/store_health.hpp"
#include "infrastructure/db/database.hpp"
#include "interfaces/httpserver/handler.hpp"

namespace mavrel::cmd {

struct ObjectGraph;

// Every object of the running program, built once over the open database:
// clock, repositories, use cases, statistics, endpoints and the router.
// Each object gets its collaborators through its constructor; the graph owns
// them all and must outlive the handler it hands out.
class Wiring {
 public:
  // `db_path` is the database's file, `backup_dir` the folder for its backups;
  // `health` tells whether the file is damaged and must outlive the graph.
  Wiring(infrastructure::db::Database& db, const std::string& db_path,
         const std::string& backup_dir, const domain::StoreHealth& health);
  ~Wiring();

  Wiring(const Wiring&) = delete;
  Wiring& operator=(const Wiring&) = delete;

  // The handler of every request the server receives.
  interfaces::httpserver::Handler Handler() const;
  // The backups, for the automatic schedule.
  const application::BackupApp& Backups() const;

 private:
  std::unique_ptr<ObjectGraph> graph_;
};

}  // namespace mavrel::cmd
