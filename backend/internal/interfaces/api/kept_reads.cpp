#include "interfaces/api/kept_reads.hpp"

#include "domain/entity/time.hpp"
#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {
namespace {

// The request as the answer depends on it: the path and query as sent, and
// the bounds they gave in this process's zone.
std::string AnswerKey(const httpserver::Request& r,
                      const domain::repository::TransactionFilter& filter) {
  std::string key = r.path;
  key += '?';
  key += r.raw_query;
  for (const auto& bound : {filter.start, filter.end}) {
    key += '\n';
    if (bound) key += domain::entity::FormatStored(*bound);
  }
  return key;
}

}  // namespace

void KeptReads::Send(httpserver::ResponseWriter& w, const httpserver::Request& r,
                     const domain::repository::TransactionFilter& filter,
                     const std::function<base::Result<std::string>()>& read) const {
  // Counted before the read: a change in between leaves the kept body newer
  // than its counts, never older.
  const auto counts = changes_.Now(r.context);
  const std::string key = counts ? AnswerKey(r, filter) : std::string();
  if (counts) {
    if (const auto kept = kept_.Find(key, *counts)) return WriteJsonText(w, 200, *kept);
  }
  auto body = read();
  if (!body) return WriteErrorBody(w, 500, body.error().Text());
  WriteJsonText(w, 200, *body);
  if (counts) kept_.Keep(key, *counts, std::move(*body));
}

}  // namespace mavrel::interfaces::api
