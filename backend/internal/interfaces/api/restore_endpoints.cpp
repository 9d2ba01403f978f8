#include "interfaces/api/restore_endpoints.hpp"

#include <string>

#include "interfaces/api/file_bodies.hpp"
#include "interfaces/api/responses.hpp"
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

// Opens the answer object with the ledger's counts, which both answers start
// with.
void BeginCounts(codec::JsonWriter& json, int64_t entries, int64_t categories) {
  json.BeginObject();
  json.Key("entries");
  json.Int(entries);
  json.Key("categories");
  json.Int(categories);
}

std::string FactsBody(const LedgerFacts& facts) {
  std::string body;
  codec::JsonWriter json(body);
  BeginCounts(json, facts.entries, facts.categories);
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
  BeginCounts(json, outcome.entries, outcome.categories);
  json.Key("backup");
  json.String(outcome.backup);
  json.EndObject();
  return body + '\n';
}

struct RestoreUses {
  const application::RestoreApp& restores;
  const KeptReads& kept;
  const RestoreGate& gate;
  domain::StoreHealth& health;
};

// {"entries","categories","newest","version"} of the file.
void PreviewRestore(const RestoreUses& u, httpserver::ResponseWriter& w,
                    const httpserver::Request& r) {
  auto facts = u.restores.Preview(r.body);
  if (!facts) return WriteErrorBody(w, StatusForRestoreError(facts.error()), facts.error().Text());
  WriteJsonText(w, 200, FactsBody(*facts));
}

// Replaces the ledger with the file, alone behind the gate; then every kept
// answer is dropped, whatever the restored change counts say, and a file
// found damaged at start counts as sound again.
void Restore(const RestoreUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  // Checked and prepared while the other requests go on.
  auto staged = u.restores.Stage(r.body);
  if (!staged) {
    return WriteErrorBody(w, StatusForRestoreError(staged.error()), staged.error().Text());
  }
  base::Result<application::RestoreOutcome> outcome;
  u.gate.RunAlone([&] {
    outcome = u.restores.Replace(**staged);
    // Kept answers go by change counts, which a restored file may repeat.
    u.kept.Forget();
    if (outcome) u.health.MarkRestored();
  });
  if (!outcome) return WriteErrorBody(w, 500, outcome.error().Text());
  WriteJsonText(w, 200, OutcomeBody(*outcome));
}

}  // namespace

RestoreEndpoints::RestoreEndpoints(const application::RestoreApp& restores, const KeptReads& kept,
                                   const RestoreGate& gate, domain::StoreHealth& health) {
  const RestoreUses uses{restores, kept, gate, health};
  Add("POST /api/restore/preview", uses, PreviewRestore);
  Add("POST /api/restore", uses, Restore);
}

void RestoreEndpoints::AllowFileBodies(httpserver::HttpServer& server) {
  api::AllowFileBodies(server, {"/api/restore/preview", "/api/restore"}, kBackupBodyBytes,
                       "文件过大：备份文件不能超过 512 MiB");
}

}  // namespace mavrel::interfaces::api
