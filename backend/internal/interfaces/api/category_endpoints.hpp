#pragma once

#include "application/category_app.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The category routes over the category use cases: GET and POST
// /api/categories, PUT and DELETE /api/categories/{id} and POST
// /api/categories/{id}/merge; the list is answered through the kept reads.
class CategoryEndpoints : public Routes {
 public:
  CategoryEndpoints(const application::CategoryApp& categories, const KeptReads& kept);
};

}  // namespace mavrel::interfaces::api
