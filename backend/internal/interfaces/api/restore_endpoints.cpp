#include "interfaces/api/restore_endpoints.hpp"

#include <string>

#include "interfaces/api/file_bodies.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/codec/json_answers.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::api {
namespace {

using domain::repository::LedgerFacts;

constexpr size_t kBackupBodyBytes = size_t{512} * 1024 * 1024;

// A refused file is the sender's fault; anything else is the server's.
int StatusForRestoreError(const base::Error& err) {
  using namespace domain::repository;
  const bool refused =
      err.Is(ErrNotDatabaseFile()) || err.Is(ErrDamagedFile()) || err.Is(ErrNotLedgerFile());
  return refused ? 400 : 500;
}

std::string FactsBody(const LedgerFacts& facts) {
  std::string body;
  codec::JsonWriter json(body);
  json.BeginObject();
  json.Key("entries");
  json.Int(facts.entries);
  json.Key("categories");
  json.Int(facts.categories);
  json.Key("newest");
  facts.newest ? json.String(*facts.newest) : json.Null();
  json.Key("version");
  json.Int(facts.version);
  json.EndObject();
  return body + '\n';
}

std::string OutcomeBody(const application::RestoreOutcome& outcome) {
  std::string body;
  codec::JsonWriter json(body);
  json.BeginObject();
  json.Key("entries");
  json.Int(outcome.entries);
  json.Key("categories");
  json.Int(outcome.categories);
  json.Key("backup");
  json.String(outcome.backup);
  json.EndObject();
  return body + '\n';
}

}  // namespace

void RestoreEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "POST /api/restore/preview", *this, &RestoreEndpoints::Preview);
  Route(mux, "POST /api/restore", *this, &RestoreEndpoints::Restore);
}

void RestoreEndpoints::AllowFileBodies(httpserver::HttpServer& server) {
  api::AllowFileBodies(server, {"/api/restore/preview", "/api/restore"}, kBackupBodyBytes,
                       "文件过大：备份文件不能超过 512 MiB");
}

void RestoreEndpoints::Preview(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  auto facts = restores_.Preview(r.body);
  if (!facts) return WriteErrorBody(w, StatusForRestoreError(facts.error()), facts.error().Text());
  WriteJsonText(w, 200, FactsBody(*facts));
}

void RestoreEndpoints::Restore(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  // Checked and prepared while the other requests go on.
  auto staged = restores_.Stage(r.body);
  if (!staged) {
    return WriteErrorBody(w, StatusForRestoreError(staged.error()), staged.error().Text());
  }
  base::Result<application::RestoreOutcome> outcome;
  gate_.RunAlone([&] {
    outcome = restores_.Replace(**staged);
    // Kept answers go by change counts, which a restored file may repeat.
    kept_.Forget();
    if (outcome) health_.MarkRestored();
  });
  if (!outcome) return WriteErrorBody(w, 500, outcome.error().Text());
  WriteJsonText(w, 200, OutcomeBody(*outcome));
}

}  // namespace mavrel::interfaces::api
