#include "interfaces/api/category_endpoints.hpp"

#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_reader.hpp"

namespace mavrel::interfaces::api {

using application::dto::CategoryInput;
using application::dto::CategoryMerge;

namespace {

constexpr std::string_view kBadCategoryId = "非法分类ID";
constexpr std::string_view kBadIntoId = "into_id 必须为正整数";

}  // namespace

void CategoryEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/categories", *this, &CategoryEndpoints::List);
  Route(mux, "POST /api/categories", *this, &CategoryEndpoints::Create);
  Route(mux, "PUT /api/categories/{id}", *this, &CategoryEndpoints::Update);
  Route(mux, "DELETE /api/categories/{id}", *this, &CategoryEndpoints::Delete);
  Route(mux, "POST /api/categories/{id}/merge", *this, &CategoryEndpoints::Merge);
}

void CategoryEndpoints::List(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  kept_.Send(w, r, {}, [&]() -> base::Result<std::string> {
    auto list = categories_.List(r.context);
    if (!list) return base::Fail(list.error());
    return JsonBody(*list);
  });
}

void CategoryEndpoints::Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  CategoryInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto created = categories_.Create(r.context, in);
  if (!created)
    return WriteErrorBody(w, StatusForSaveError(created.error()), created.error().Text());
  WriteJson(w, 201, *created);
}

void CategoryEndpoints::Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadCategoryId);
  CategoryInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto updated = categories_.Update(r.context, *id, in);
  if (!updated)
    return WriteErrorBody(w, StatusForSaveError(updated.error()), updated.error().Text());
  WriteJson(w, 200, *updated);
}

void CategoryEndpoints::Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadCategoryId);
  if (auto err = categories_.Delete(r.context, *id))
    return WriteErrorBody(w, StatusForCategoryDeleteError(err), err.Text());
  w.WriteHeader(204);
}

void CategoryEndpoints::Merge(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadCategoryId);
  CategoryMerge in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  if (!in.into_id || *in.into_id <= 0)
    return WriteErrorBody(w, 400, std::string(kBadBody) + std::string(kBadIntoId));
  auto moved = categories_.Merge(r.context, *id, *in.into_id);
  if (!moved) return WriteErrorBody(w, StatusForSaveError(moved.error()), moved.error().Text());
  WriteJson(w, 200, codec::CountBody{"moved", *moved});
}

}  // namespace mavrel::interfaces::api
