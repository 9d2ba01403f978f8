#pragma once

#include <string>

#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// Installs the endpoint `method` of `endpoints` under `pattern`; the
// endpoints must outlive the multiplexer.
template <class Endpoints>
void Route(httpserver::ServeMux& mux, const std::string& pattern, const Endpoints& endpoints,
           void (Endpoints::*method)(httpserver::ResponseWriter&, const httpserver::Request&)
               const) {
  mux.Handle(pattern,
             [&endpoints, method](httpserver::ResponseWriter& w, const httpserver::Request& r) {
               (endpoints.*method)(w, r);
             });
}

}  // namespace mavrel::interfaces::api
