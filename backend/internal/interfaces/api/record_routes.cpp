/*
 * Holds the steps of the record handlers that depend on no record type. When ReadPathId returns
 * nullopt the 400 is already written, so the caller must return at once.
 */
#include "interfaces/api/record_routes.hpp"

#include "interfaces/api/params.hpp"

namespace mavrel::interfaces::api {

std::optional<int64_t> ReadPathId(httpserver::ResponseWriter& w, const httpserver::Request& r,
                                  std::string_view bad_id) {
  const auto id = ParsePathId(r);
  if (!id) WriteErrorBody(w, 400, bad_id);
  return id;
}

void AnswerDone(httpserver::ResponseWriter& w, const base::Error& err, StatusFor status_for) {
  if (err) return WriteErrorBody(w, status_for(err), err.Text());
  w.WriteHeader(204);
}

}  // namespace mavrel::interfaces::api
