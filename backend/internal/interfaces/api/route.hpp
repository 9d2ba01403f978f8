#pragma once

#include <string>
#include <utility>
#include <vector>

#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The routes of one resource. An endpoint class derives from it and adds
// its routes in its constructor, from the use cases it is given; each
// handler holds the references it reads, so those use cases, not the
// endpoint object, must outlive the multiplexer.
class Routes {
 public:
  // Installs every route, in the order they were added.
  void Register(httpserver::ServeMux& mux) const {
    for (const auto& [pattern, handler] : routes_) mux.Handle(pattern, handler);
  }

 protected:
  void Add(std::string pattern, httpserver::Handler handler) {
    routes_.emplace_back(std::move(pattern), std::move(handler));
  }

  // Adds `handler` under `pattern`, called with a copy of `uses`: a small
  // struct of the references the resource's handlers read.
  template <class Uses>
  void Add(std::string pattern, const Uses& uses,
           void (*handler)(const Uses&, httpserver::ResponseWriter&, const httpserver::Request&)) {
    Add(std::move(pattern), [uses, handler](httpserver::ResponseWriter& w,
                                            const httpserver::Request& r) { handler(uses, w, r); });
  }

 private:
  std::vector<std::pair<std::string, httpserver::Handler>> routes_;
};

}  // namespace mavrel::interfaces::api
