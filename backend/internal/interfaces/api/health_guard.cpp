/*
 * Reports the state of the database file and stands in front of the router to hold back changes
 * while it is damaged. Both handlers capture this and read health_ anew on each request, so a new
 * state counts from the next request on. A held-back request is answered here and does not reach
 * next.
 */
#include "interfaces/api/health_guard.hpp"

#include <string>
#include <utility>

#include "interfaces/api/responses.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::api {
namespace {

using State = domain::StoreHealth::State;

// A restore replaces a damaged file with a sound one: it must pass.
bool BlockedWhileDamaged(const httpserver::Request& r) {
  if (r.path == "/api/restore" || r.path == "/api/restore/preview") return false;
  // The trailing slash keeps /apix out, and the exact match takes in /api itself.
  const bool api = r.path == "/api" || r.path.starts_with("/api/");
  return api && (r.method == "POST" || r.method == "PUT" || r.method == "DELETE");
}

}  // namespace

void HealthGuard::Register(httpserver::ServeMux& mux) const {
  mux.Handle("GET /api/health", [this](httpserver::ResponseWriter& w, const httpserver::Request&) {
    const State state = health_.Current();
    std::string body;
    codec::JsonWriter json(body);
    json.BeginObject();
    json.Key("checked");
    // Damaged also counts as checked: checking gives false and false, sound true and false,
    // damaged true and true.
    json.Bool(state != State::kChecking);
    json.Key("damaged");
    json.Bool(state == State::kDamaged);
    if (state == State::kDamaged) {
      json.Key("message");
      json.String(kRestoreAdvice);
    }
    json.EndObject();
    body += '\n';
    WriteJsonText(w, 200, body);
  });
}

httpserver::Handler HealthGuard::Wrap(httpserver::Handler next) const {
  return
      [this, next = std::move(next)](httpserver::ResponseWriter& w, const httpserver::Request& r) {
        // Path and method come first, so a read passes without asking for the state.
        if (BlockedWhileDamaged(r) && health_.Current() == State::kDamaged) {
          return WriteErrorBody(w, 503, kDamagedWriteMessage);
        }
        next(w, r);
      };
}

}  // namespace mavrel::interfaces::api
