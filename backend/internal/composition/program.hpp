#pragma once

#include <memory>
#include <string>
#include <vector>

#include "application/backup_app.hpp"
#include "domain/clock.hpp"
#include "infrastructure/db/database.hpp"
#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/logger.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/server.hpp"
#include "interfaces/httpserver/static_files.hpp"

namespace mavrel::composition {

struct ObjectGraph;

// Every object of the program, built once over the open database: clock,
// repositories, use cases, the kept reads, the endpoints and the router,
// the check of the file and the automatic backups. Each object gets its
// collaborators through its constructor; this is the one place that makes
// them, for the executable, the API tests and the fuzz target alike.
class Program {
 public:
  struct Settings {
    std::string db_path;     // the database's file
    std::string backup_dir;  // the folder of its backups
    // Served under "/" for every path the API does not take; must outlive
    // the program. Null: none.
    const std::vector<interfaces::httpserver::EmbeddedFile>* files = nullptr;
    // Must outlive the program. Null: the system clock.
    const domain::Clock* clock = nullptr;
    // Non-null: the file is checked in the background and a damaged file
    // reported here (and refused changes); must outlive the program. Null:
    // the file counts as sound.
    const interfaces::httpserver::Logger* integrity_log = nullptr;
  };

  Program(infrastructure::db::Database& db, const Settings& settings);
  ~Program();

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The handler of every request the server receives: security headers,
  // peer check, the damaged-file check, the API, the files.
  interfaces::httpserver::Handler Handler() const;
  // Installs the API routes alone on `mux`, in the route table's order.
  void RegisterApi(interfaces::httpserver::ServeMux& mux) const;
  // Gives `server` the body limits of the routes that take files.
  static void ConfigureServer(interfaces::httpserver::HttpServer& server);

  // Starts the program's upkeep, logged to `logger` (which must outlive
  // it), on a thread of its own: once at once, then every hour, the
  // recurring rules are caught up and then a backup is written if the
  // newest is a day old.
  void StartUpkeep(const interfaces::httpserver::Logger& logger);
  // Stops it, between two rules of a catch-up or after a copy being
  // written, and waits; nothing when not started.
  void StopUpkeep();

 private:
  std::unique_ptr<ObjectGraph> graph_;
};

}  // namespace mavrel::composition
