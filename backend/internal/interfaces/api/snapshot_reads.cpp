#include "interfaces/api/snapshot_reads.hpp"

namespace mavrel::interfaces::api {
namespace {

bool ReadsTheApi(const httpserver::Request& r) {
  return (r.method == "GET" || r.method == "HEAD") &&
         (r.path == "/api" || r.path.starts_with("/api/"));
}

}  // namespace

httpserver::Handler WithOneSnapshotPerRead(const domain::repository::ReadSnapshot& snapshot,
                                           httpserver::Handler next) {
  return [&snapshot, next = std::move(next)](httpserver::ResponseWriter& w,
                                             const httpserver::Request& r) {
    if (!ReadsTheApi(r)) return next(w, r);
    bool answered = false;
    const base::Error err = snapshot.Read(r.context, [&](const base::Context& ctx) {
      httpserver::Request within = r;  // a read's request: no body to copy
      within.context = ctx;
      next(w, within);
      answered = true;
      return base::Error();
    });
    // The snapshot could not begin (the storage is closed, say): the
    // endpoint answers as it would without one.
    if (err && !answered) next(w, r);
  };
}

}  // namespace mavrel::interfaces::api
