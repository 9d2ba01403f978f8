/*
 * Registers the transfer routes. Listing has its own handler, which turns the query into a
 * TransferFilter, stopping at the first bad value with a 400, and passes it to the use case;
 * creating, reading, updating and deleting come from the RecordRoutes template, given the transfer
 * input type and messages. Both paths map errors with StatusForSaveError.
 */
#include "interfaces/api/transfer_endpoints.hpp"

#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/record_routes.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/account_answers.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadTransferId = "非法转账ID";
constexpr std::string_view kBadTransferAccount = "非法 account_id";

// Holds references, so the use cases and the clock must outlive the registered routes.
struct TransferUses {
  const application::TransferApp& transfers;
  const domain::Clock& clock;
};

// Query account_id, start, end (YYYY-MM-DD), page, size; answer {items, total}.
void ListTransfers(const TransferUses& u, httpserver::ResponseWriter& w,
                   const httpserver::Request& r) {
  const codec::Query q(r.raw_query);
  domain::repository::TransferFilter filter;
  // An empty parameter counts as absent and leaves the filter open, so "account_id=" is not an
  // error.
  if (const std::string text = q.Get("account_id"); !text.empty()) {
    const ParsedInt id = ParseDecimalParam(text);
    if (!id.ok()) return WriteErrorBody(w, 400, kBadTransferAccount);
    filter.account_id = id.value;
  }
  if (const std::string text = q.Get("start"); !text.empty()) {
    filter.start = ParseDate(text, u.clock);
    if (!filter.start) return WriteErrorBody(w, 400, kBadStart);
  }
  if (const std::string text = q.Get("end"); !text.empty()) {
    const auto end = ParseDate(text, u.clock);
    if (!end) return WriteErrorBody(w, 400, kBadEnd);
    // Moves the bound to the end of the named day, so end=2024-05-31 still includes transfers made
    // during the 31st.
    filter.end = domain::EndOfLocalDay(u.clock, *end);
  }
  // As the entries' listing: not a number is 0, out of range the nearest end.
  filter.page = ParseDecimalParam(q.Get("page")).value;
  filter.size = ParseDecimalParam(q.Get("size")).value;
  Answer(w, 200, u.transfers.List(r.context, filter), StatusForSaveError);
}

}  // namespace

TransferEndpoints::TransferEndpoints(const application::TransferApp& transfers,
                                     const domain::Clock& clock) {
  const RecordRoutes<application::TransferApp, application::dto::TransferInput> records{
      .app = transfers, .bad_id = kBadTransferId, .status_for = StatusForSaveError};
  Add("GET /api/transfers", TransferUses{transfers, clock}, ListTransfers);
  Add("POST /api/transfers", records.Create());
  Add("GET /api/transfers/{id}", records.Get());
  Add("PUT /api/transfers/{id}", records.Update());
  Add("DELETE /api/transfers/{id}", records.Delete());
}

}  // namespace mavrel::interfaces::api
