#pragma once

#include "application/transfer_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The transfer routes over the transfer use cases: GET and POST
// /api/transfers and GET, PUT and DELETE /api/transfers/{id}; dates read in
// the clock's zone.
class TransferEndpoints : public Routes {
 public:
  TransferEndpoints(const application::TransferApp& transfers, const domain::Clock& clock);
};

}  // namespace mavrel::interfaces::api
