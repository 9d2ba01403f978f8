#pragma once

#include "domain/repository/read_snapshot.hpp"
#include "interfaces/httpserver/handler.hpp"

namespace mavrel::interfaces::api {

// Every GET or HEAD under /api is answered from one state of the storage:
// `next` runs with a request whose context makes all its reads share one
// snapshot, so an answer built from several reads (a page and its total,
// the edges of a range and its sums) never mixes two states of the file.
// Other requests pass as they are. `snapshot` must outlive the handler.
httpserver::Handler WithOneSnapshotPerRead(const domain::repository::ReadSnapshot& snapshot,
                                           httpserver::Handler next);

}  // namespace mavrel::interfaces::api
