#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {

void WriteJsonText(httpserver::ResponseWriter& w, int status, std::string_view body) {
  w.SetHeader("Content-Type", "application/json; charset=utf-8");
  w.WriteHeader(status);
  // The status is out; a peer that has gone gets nothing more.
  (void)w.Write(body);
}

void WriteErrorBody(httpserver::ResponseWriter& w, int status, std::string_view message) {
  WriteJson(w, status, codec::ErrorBody{message});
}

}  // namespace mavrel::interfaces::api
