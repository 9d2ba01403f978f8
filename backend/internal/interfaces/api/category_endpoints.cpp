/*
 * Serves the category list and its changes. Create and update come from the shared RecordRoutes
 * template, while list, delete and merge have handlers here because they need the kept reads,
 * another status map or a body of their own. Each handler that takes an id checks it before
 * anything else and calls the use case once its input is complete.
 */
#include "interfaces/api/category_endpoints.hpp"

#include <string>

#include "interfaces/api/record_routes.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_reader.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadCategoryId = "非法分类ID";
constexpr std::string_view kBadIntoId = "into_id 必须为正整数";

struct CategoryUses {
  const application::CategoryApp& categories;
  const KeptReads& kept;
};

void ListCategories(const CategoryUses& u, httpserver::ResponseWriter& w,
                    const httpserver::Request& r) {
  // The query is handed over as a callback, so SendJson decides whether the database has to be
  // read.
  u.kept.SendJson(w, r, {}, [&] { return u.categories.List(r.context); });
}

void DeleteCategory(const CategoryUses& u, httpserver::ResponseWriter& w,
                    const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadCategoryId);
  if (!id) return;
  AnswerDone(w, u.categories.Delete(r.context, *id), StatusForCategoryDeleteError);
}

// Body {"into_id": n}, answer {"moved": n}.
void Merge(const CategoryUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadCategoryId);
  application::dto::CategoryMerge in;
  // The path is checked before the body: with both bad, the client hears about the id. Whichever
  // check fails has already answered.
  if (!id || !ReadBody(w, r, in, codec::DecodeJson)) return;
  // A body without into_id decodes without error, so absence is caught here together with zero and
  // negative ids. The message gets the prefix of a body error.
  if (!in.into_id || *in.into_id <= 0)
    return WriteErrorBody(w, 400, std::string(kBadBody) + std::string(kBadIntoId));
  auto moved = u.categories.Merge(r.context, *id, *in.into_id);
  if (!moved) return WriteErrorBody(w, StatusForSaveError(moved.error()), moved.error().Text());
  WriteJson(w, 200, codec::CountBody{"moved", *moved});
}

}  // namespace

CategoryEndpoints::CategoryEndpoints(const application::CategoryApp& categories,
                                     const KeptReads& kept) {
  const CategoryUses uses{categories, kept};
  const RecordRoutes<application::CategoryApp, application::dto::CategoryInput> records{
      .app = categories, .bad_id = kBadCategoryId, .status_for = StatusForSaveError};
  Add("GET /api/categories", uses, ListCategories);
  Add("POST /api/categories", records.Create());
  Add("PUT /api/categories/{id}", records.Update());
  // Deletion has its own status map, unlike the other writes, which share StatusForSaveError.
  Add("DELETE /api/categories/{id}", uses, DeleteCategory);
  Add("POST /api/categories/{id}/merge", uses, Merge);
}

}  // namespace mavrel::interfaces::api
