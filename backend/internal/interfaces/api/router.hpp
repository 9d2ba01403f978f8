#pragma once

#include <functional>
#include <vector>

#include "domain/repository/read_snapshot.hpp"
#include "domain/store_health.hpp"
#include "interfaces/api/health_guard.hpp"
#include "interfaces/api/restore_gate.hpp"
#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/static_files.hpp"

namespace mavrel::interfaces::api {

// The HTTP handler of the whole program: the security headers, the peer
// check, the gate of a restore, the damaged-file check of changes, then the
// API routes (with
// GET /api/health), and the given files under "/" for everything they do not
// take. Built once at start; read-only while serving. The endpoints that
// `install_api` installs, the files, the health and the gate must outlive it.
class Router {
 public:
  using RouteInstaller = std::function<void(httpserver::ServeMux&)>;

  Router(const RouteInstaller& install_api, const std::vector<httpserver::EmbeddedFile>& files,
         const domain::StoreHealth& health, const domain::repository::ReadSnapshot& snapshot,
         const RestoreGate& gate);

  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Answers one request.
  void ServeHttp(httpserver::ResponseWriter& writer, const httpserver::Request& request) const {
    handler_(writer, request);
  }

 private:
  HealthGuard health_;
  httpserver::FileServer files_;
  httpserver::ServeMux mux_;
  httpserver::Handler handler_;
};

}  // namespace mavrel::interfaces::api
