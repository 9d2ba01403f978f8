#include "interfaces/api/transfer_endpoints.hpp"

#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/account_answers.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadTransferId = "非法转账ID";
constexpr std::string_view kBadAccountId = "非法 account_id";

void WriteFailure(httpserver::ResponseWriter& w, const base::Error& err) {
  WriteErrorBody(w, StatusForSaveError(err), err.Text());
}

}  // namespace

void TransferEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/transfers", *this, &TransferEndpoints::List);
  Route(mux, "POST /api/transfers", *this, &TransferEndpoints::Create);
  Route(mux, "GET /api/transfers/{id}", *this, &TransferEndpoints::Get);
  Route(mux, "PUT /api/transfers/{id}", *this, &TransferEndpoints::Update);
  Route(mux, "DELETE /api/transfers/{id}", *this, &TransferEndpoints::Delete);
}

void TransferEndpoints::List(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const codec::Query q(r.raw_query);
  domain::repository::TransferFilter filter;
  if (const std::string text = q.Get("account_id"); !text.empty()) {
    const ParsedInt id = ParseDecimalParam(text);
    if (!id.ok()) return WriteErrorBody(w, 400, kBadAccountId);
    filter.account_id = id.value;
  }
  if (const std::string text = q.Get("start"); !text.empty()) {
    filter.start = ParseDate(text, clock_);
    if (!filter.start) return WriteErrorBody(w, 400, kBadStart);
  }
  if (const std::string text = q.Get("end"); !text.empty()) {
    const auto end = ParseDate(text, clock_);
    if (!end) return WriteErrorBody(w, 400, kBadEnd);
    filter.end = domain::EndOfLocalDay(clock_, *end);
  }
  // As the entries' listing: not a number is 0, out of range the nearest end.
  filter.page = ParseDecimalParam(q.Get("page")).value;
  filter.size = ParseDecimalParam(q.Get("size")).value;
  auto page = transfers_.List(r.context, filter);
  if (!page) return WriteFailure(w, page.error());
  WriteJson(w, 200, *page);
}

void TransferEndpoints::Get(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadTransferId);
  auto transfer = transfers_.Get(r.context, *id);
  if (!transfer) return WriteFailure(w, transfer.error());
  WriteJson(w, 200, *transfer);
}

void TransferEndpoints::Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  application::dto::TransferInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto created = transfers_.Create(r.context, in);
  if (!created) return WriteFailure(w, created.error());
  WriteJson(w, 201, *created);
}

void TransferEndpoints::Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadTransferId);
  application::dto::TransferInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto updated = transfers_.Update(r.context, *id, in);
  if (!updated) return WriteFailure(w, updated.error());
  WriteJson(w, 200, *updated);
}

void TransferEndpoints::Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadTransferId);
  if (auto err = transfers_.Delete(r.context, *id)) return WriteFailure(w, err);
  w.WriteHeader(204);
}

}  // namespace mavrel::interfaces::api
