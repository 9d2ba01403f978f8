#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "interfaces/codec/json_answers.hpp"
#include "interfaces/codec/json_writer.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::api {

// Sends `status` with the content type "application/json; charset=utf-8"
// and `body` in one write; a failed write is ignored.
void WriteJsonText(httpserver::ResponseWriter& w, int status, std::string_view body);

// `value` as one JSON answer followed by a line feed. AppendJson is found
// through the writer's namespace where this is used, so the writers of a
// codec header included after this one (the rules', the recurring rules')
// serve too.
template <class T>
std::string JsonBody(const T& value) {
  std::string body;
  codec::JsonWriter json(body);
  AppendJson(json, value);
  body += '\n';
  return body;
}

// Sends `value` as one JSON answer followed by a line feed.
template <class T>
void WriteJson(httpserver::ResponseWriter& w, int status, const T& value) {
  WriteJsonText(w, status, JsonBody(value));
}

// Sends a 200 JSON answer too large to hold whole: `append` writes it and
// calls the spill it is given between elements, where what is written so far
// goes out once it reaches `slice` bytes. A peer that has gone gets nothing
// more.
void WriteJsonInSlices(
    httpserver::ResponseWriter& w, size_t slice,
    const std::function<void(codec::JsonWriter&, const std::function<void()>& spill)>& append);

// Sends the error body {"error": message} with `status`.
void WriteErrorBody(httpserver::ResponseWriter& w, int status, std::string_view message);

}  // namespace mavrel::interfaces::api
