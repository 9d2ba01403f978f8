/*
 * Serves the transaction routes: list, read, create, update, delete and batch. Create and update
 * come from the shared RecordRoutes, while the others are functions here that read their input,
 * call the use case and write the answer. When an input helper yields nothing, the function
 * returns at once and writes no second answer.
 */
#include "interfaces/api/transaction_endpoints.hpp"

#include <fmt/format.h>

#include <string>

#include "application/errors.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/record_routes.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_batch_reader.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadTxnId = "非法流水ID";

// Holds references only, so the use case, the kept reads and the clock must outlive it.
struct TransactionUses {
  const application::TransactionApp& transactions;
  const KeptReads& kept;
  const domain::Clock& clock;
};

void ListTransactions(const TransactionUses& u, httpserver::ResponseWriter& w,
                      const httpserver::Request& r) {
  auto filter = ParseFilter(w, r, u.clock);
  if (!filter) return;
  const codec::Query q(r.raw_query);
  // Never a fault: not a number is 0, out of range is the nearest end.
  filter->page = ParseDecimalParam(q.Get("page")).value;
  filter->size = ParseDecimalParam(q.Get("size")).value;

  // Page and size are set before this call because both SendJson and List are given the filter.
  u.kept.SendJson(w, r, *filter, [&] { return u.transactions.List(r.context, *filter); });
}

void GetTransaction(const TransactionUses& u, httpserver::ResponseWriter& w,
                    const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadTxnId);
  if (!id) return;
  auto found = u.transactions.Get(r.context, *id);
  // The result has two layers: an error means the lookup failed and gives 500, while a success
  // holding nothing means there is no such entry and gives 404.
  if (!found) return WriteErrorBody(w, 500, found.error().Text());
  if (!*found) {
    const base::Error& missing = application::ErrTxnNotFound();
    return WriteErrorBody(w, 404, fmt::format("{}: {}", missing.Text(), *id));
  }
  WriteJson(w, 200, **found);
}

void DeleteTransaction(const TransactionUses& u, httpserver::ResponseWriter& w,
                       const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadTxnId);
  if (!id) return;
  AnswerDone(w, u.transactions.Delete(r.context, *id), StatusForTransactionDeleteError);
}

// Body {"ids": [...]} or {"filter": {...}} with "action" (and
// "category_id"), answer {"changed": n}; a filter is read as the listing's
// query is.
void Batch(const TransactionUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  codec::BatchBody body;
  if (!ReadBody(w, r, body, codec::DecodeJson)) return;
  // The filter starts out empty and is filled below only if the body has one. Whether ids and
  // filter are both present or both absent is not checked here; a refusal by the use case, such as
  // ErrBatchSelection, becomes a 400 through StatusForSaveError.
  application::dto::TransactionBatch in{std::move(body.ids), std::nullopt, std::move(body.action),
                                        body.category_id};
  if (body.filter) {
    // The listing's parser, so that the batch acts on what the list shows.
    in.filter = ParseFilter(w, codec::Query::FromPairs(std::move(*body.filter)), u.clock);
    // An unreadable filter must end the request here: passed on as empty, it would look like a
    // batch sent without a filter.
    if (!in.filter) return;
  }
  auto changed = u.transactions.Batch(r.context, std::move(in));
  if (!changed)
    return WriteErrorBody(w, StatusForSaveError(changed.error()), changed.error().Text());
  WriteJson(w, 200, codec::CountBody{"changed", *changed});
}

}  // namespace

TransactionEndpoints::TransactionEndpoints(const application::TransactionApp& transactions,
                                           const KeptReads& kept, const domain::Clock& clock) {
  const TransactionUses uses{transactions, kept, clock};
  // Create and update share the save mapping and the bad id text; delete is registered separately
  // below with its own, narrower mapping.
  const RecordRoutes<application::TransactionApp, application::dto::TransactionInput> records{
      .app = transactions, .bad_id = kBadTxnId, .status_for = StatusForSaveError};
  Add("GET /api/transactions", uses, ListTransactions);
  Add("POST /api/transactions", records.Create());
  Add("POST /api/transactions/batch", uses, Batch);
  Add("PUT /api/transactions/{id}", records.Update());
  Add("DELETE /api/transactions/{id}", uses, DeleteTransaction);
  Add("GET /api/transactions/{id}", uses, GetTransaction);
}

}  // namespace mavrel::interfaces::api
