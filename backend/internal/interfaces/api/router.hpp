#pragma once

#include <vector>

#include "interfaces/api/api_endpoints.hpp"
#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/static_files.hpp"

namespace mavrel::interfaces::api {

// The HTTP handler of the whole program: the peer check, then the API routes,
// and the given files under "/" for everything they do not take. Built once
// at start; read-only while serving. The endpoints and the files must
// outlive it.
class Router {
 public:
  Router(const ApiEndpoints& endpoints, const std::vector<httpserver::EmbeddedFile>& files);

  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Answers one request.
  void ServeHttp(httpserver::ResponseWriter& writer, const httpserver::Request& request) const {
    handler_(writer, request);
  }

 private:
  httpserver::FileServer files_;
  httpserver::ServeMux mux_;
  httpserver::Handler handler_;
};

}  // namespace mavrel::interfaces::api
