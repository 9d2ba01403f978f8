#pragma once

#include "application/transaction_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The entry routes over the entry use cases: GET and POST
// /api/transactions, POST /api/transactions/batch and GET, PUT and DELETE
// /api/transactions/{id}; the listing is answered through the kept reads,
// its dates read in the clock's zone.
class TransactionEndpoints : public Routes {
 public:
  TransactionEndpoints(const application::TransactionApp& transactions, const KeptReads& kept,
                       const domain::Clock& clock);
};

}  // namespace mavrel::interfaces::api
