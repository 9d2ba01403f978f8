#include "interfaces/api/transaction_endpoints.hpp"

#include <fmt/format.h>

#include <string>

#include "application/errors.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_batch_reader.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {

using application::dto::TransactionInput;

namespace {

constexpr std::string_view kBadTxnId = "非法流水ID";

}  // namespace

void TransactionEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/transactions", *this, &TransactionEndpoints::List);
  Route(mux, "POST /api/transactions", *this, &TransactionEndpoints::Create);
  Route(mux, "POST /api/transactions/batch", *this, &TransactionEndpoints::Batch);
  Route(mux, "PUT /api/transactions/{id}", *this, &TransactionEndpoints::Update);
  Route(mux, "DELETE /api/transactions/{id}", *this, &TransactionEndpoints::Delete);
  Route(mux, "GET /api/transactions/{id}", *this, &TransactionEndpoints::Get);
}

void TransactionEndpoints::List(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  auto filter = ParseFilter(w, r, clock_);
  if (!filter) return;
  const codec::Query q(r.raw_query);
  // Never a fault: not a number is 0, out of range is the nearest end.
  filter->page = ParseDecimalParam(q.Get("page")).value;
  filter->size = ParseDecimalParam(q.Get("size")).value;

  kept_.Send(w, r, *filter, [&]() -> base::Result<std::string> {
    auto page = transactions_.List(r.context, *filter);
    if (!page) return base::Fail(page.error());
    return JsonBody(*page);
  });
}

void TransactionEndpoints::Get(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadTxnId);
  auto found = transactions_.Get(r.context, *id);
  if (!found) return WriteErrorBody(w, 500, found.error().Text());
  if (!*found) {
    const base::Error& missing = application::ErrTxnNotFound();
    return WriteErrorBody(w, 404, fmt::format("{}: {}", missing.Text(), *id));
  }
  WriteJson(w, 200, **found);
}

void TransactionEndpoints::Create(httpserver::ResponseWriter& w,
                                  const httpserver::Request& r) const {
  TransactionInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto created = transactions_.Create(r.context, in);
  if (!created)
    return WriteErrorBody(w, StatusForSaveError(created.error()), created.error().Text());
  WriteJson(w, 201, *created);
}

void TransactionEndpoints::Update(httpserver::ResponseWriter& w,
                                  const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadTxnId);
  TransactionInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto updated = transactions_.Update(r.context, *id, in);
  if (!updated)
    return WriteErrorBody(w, StatusForSaveError(updated.error()), updated.error().Text());
  WriteJson(w, 200, *updated);
}

void TransactionEndpoints::Delete(httpserver::ResponseWriter& w,
                                  const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadTxnId);
  if (auto err = transactions_.Delete(r.context, *id))
    return WriteErrorBody(w, StatusForTransactionDeleteError(err), err.Text());
  w.WriteHeader(204);
}

void TransactionEndpoints::Batch(httpserver::ResponseWriter& w,
                                 const httpserver::Request& r) const {
  codec::BatchBody body;
  if (auto err = codec::DecodeJson(r.body, body))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  application::dto::TransactionBatch in{std::move(body.ids), std::nullopt, std::move(body.action),
                                        body.category_id};
  if (body.filter) {
    // The listing's parser, so that the batch acts on what the list shows.
    in.filter = ParseFilter(w, codec::Query::FromPairs(std::move(*body.filter)), clock_);
    if (!in.filter) return;
  }
  auto changed = transactions_.Batch(r.context, std::move(in));
  if (!changed)
    return WriteErrorBody(w, StatusForSaveError(changed.error()), changed.error().Text());
  WriteJson(w, 200, codec::CountBody{"changed", *changed});
}

}  // namespace mavrel::interfaces::api
