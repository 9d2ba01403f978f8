#pragma once

#include "application/category_app.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The category routes over the category use cases; the list is answered
// through the kept reads. The collaborators must outlive this object.
class CategoryEndpoints {
 public:
  CategoryEndpoints(const application::CategoryApp& categories, const KeptReads& kept)
      : categories_(categories), kept_(kept) {}

  CategoryEndpoints(const CategoryEndpoints&) = delete;
  CategoryEndpoints& operator=(const CategoryEndpoints&) = delete;

  // Installs GET and POST /api/categories, PUT and DELETE /api/categories/{id}
  // and POST /api/categories/{id}/merge.
  // This object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  void List(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // Body {"into_id": n}, answer {"moved": n}.
  void Merge(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::CategoryApp& categories_;
  const KeptReads& kept_;
};

}  // namespace mavrel::interfaces::api
