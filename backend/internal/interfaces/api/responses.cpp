/*
 * Sends JSON answers either whole or in slices. Both ways put the headers and status out before
 * the body, so a failure after that cannot change the status.
 */
#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {

void WriteJsonText(httpserver::ResponseWriter& w, int status, std::string_view body) {
  w.SetHeader("Content-Type", "application/json; charset=utf-8");
  w.WriteHeader(status);
  // The status is out; a peer that has gone gets nothing more.
  (void)w.Write(body);
}

void WriteJsonInSlices(
    httpserver::ResponseWriter& w, size_t slice,
    const std::function<void(codec::JsonWriter&, const std::function<void()>& spill)>& append) {
  std::string body;
  bool gone = false;
  const auto send = [&] {
    // After a failed write the buffer is still emptied, so an append that runs on to its end does
    // not pile up memory.
    if (!gone) gone = static_cast<bool>(w.Write(body));
    body.clear();
  };
  w.SetHeader("Content-Type", "application/json; charset=utf-8");
  w.WriteHeader(200);
  codec::JsonWriter json(body);
  append(json, [&] {
    if (body.size() >= slice) send();
  });
  // Goes out with the remainder below one slice, so the last write is made even if the final spill
  // left the buffer empty.
  body += '\n';
  send();
}

void WriteErrorBody(httpserver::ResponseWriter& w, int status, std::string_view message) {
  WriteJson(w, status, codec::ErrorBody{message});
}

}  // namespace mavrel::interfaces::api
