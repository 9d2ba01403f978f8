/*
 * Answers the category endpoints. Each one checks its input, calls one CatApp use case and turns
 * the outcome into a status and an answer. A failure returns together with its writeErr, so a
 * request gets a single answer.
 */
#include "application/errors.hpp"
#include "interfaces/handler/common.hpp"
#include "interfaces/handler/server.hpp"

namespace mavrel::interfaces::handler {

using application::dto::CategoryInput;

namespace {

constexpr std::string_view kBadCategoryID = "非法分类ID";

// The delete endpoint's own mapping.
int deleteCategoryStatus(const domain::Error& err) {
  // Anything but these two is a 500 here, including errors that httpErrorToStatus would map to
  // 400.
  if (err.Is(application::ErrCategoryNotFound())) return 404;
  if (err.Is(application::ErrCategoryInUse())) return 409;
  return 500;
}

}  // namespace

void Server::listCategories(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  auto list = CatApp->List(r.context);
  if (!list) return writeErr(w, 500, list.error().Text());
  writeJSON(w, 200, *list);
}

void Server::createCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  CategoryInput in;
  if (auto err = readJSON(r, in)) return writeErr(w, 400, std::string(kBadBody) + err.Text());
  auto created = CatApp->Create(r.context, in);
  if (!created) return writeErr(w, httpErrorToStatus(created.error()), created.error().Text());
  writeJSON(w, 201, *created);
}

void Server::updateCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = parseID(r);
  // The id is tested before the body is read, so a request wrong in both gets the id message.
  if (!id) return writeErr(w, 400, kBadCategoryID);
  CategoryInput in;
  if (auto err = readJSON(r, in)) return writeErr(w, 400, std::string(kBadBody) + err.Text());
  auto updated = CatApp->Update(r.context, *id, in);
  if (!updated) return writeErr(w, httpErrorToStatus(updated.error()), updated.error().Text());
  writeJSON(w, 200, *updated);
}

void Server::deleteCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = parseID(r);
  if (!id) return writeErr(w, 400, kBadCategoryID);
  if (auto err = CatApp->Delete(r.context, *id))
    return writeErr(w, deleteCategoryStatus(err), err.Text());
  // A 204 answer has no body, so the status is written directly instead of through writeJSON.
  w.WriteHeader(204);
}

}  // namespace mavrel::interfaces::handler
