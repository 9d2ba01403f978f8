#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::api {

// The status of a failed use case: one of the mappings of status_map.
using StatusFor = int (*)(const base::Error&);

// The path's {id}; nullopt after answering 400 with `bad_id`.
std::optional<int64_t> ReadPathId(httpserver::ResponseWriter& w, const httpserver::Request& r,
                                  std::string_view bad_id);

// Reads the body into `in` with `decode`; false after answering 400 with
// the reader's text.
template <class Input>
bool ReadBody(httpserver::ResponseWriter& w, const httpserver::Request& r, Input& in,
              base::Error (*decode)(std::string_view, Input&)) {
  if (auto err = decode(r.body, in)) {
    WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
    return false;
  }
  return true;
}

// Answers `status` with the value of `result` as JSON, or its error with
// the status `status_for` gives it.
template <class T>
void Answer(httpserver::ResponseWriter& w, int status, const base::Result<T>& result,
            StatusFor status_for) {
  if (!result) return WriteErrorBody(w, status_for(result.error()), result.error().Text());
  WriteJson(w, status, *result);
}

// Answers 204 without `err`, else its status from `status_for`.
void AnswerDone(httpserver::ResponseWriter& w, const base::Error& err, StatusFor status_for);

// The handlers every stored record kind answers alike over its use case
// `App`: the list (200), a create from the JSON body (201), and a read
// (200), replace (200) and delete (204) by the path's {id}. A bad id answers
// 400 with `bad_id`, a body that does not read 400 with the reader's text, a
// failed use case the status `status_for` gives. Each handler holds a copy
// of this, so `app` must outlive the multiplexer.
template <class App, class Input>
struct RecordRoutes {
  const App& app;
  std::string_view bad_id;
  StatusFor status_for;
  base::Error (*decode)(std::string_view, Input&) = codec::DecodeJson;

  httpserver::Handler List() const {
    return [self = *this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
      Answer(w, 200, self.app.List(r.context), self.status_for);
    };
  }

  httpserver::Handler Create() const {
    return [self = *this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
      Input in;
      if (!ReadBody(w, r, in, self.decode)) return;
      Answer(w, 201, self.app.Create(r.context, in), self.status_for);
    };
  }

  httpserver::Handler Get() const {
    return [self = *this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
      const auto id = ReadPathId(w, r, self.bad_id);
      if (!id) return;
      Answer(w, 200, self.app.Get(r.context, *id), self.status_for);
    };
  }

  httpserver::Handler Update() const {
    return [self = *this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
      const auto id = ReadPathId(w, r, self.bad_id);
      Input in;
      if (!id || !ReadBody(w, r, in, self.decode)) return;
      Answer(w, 200, self.app.Update(r.context, *id, in), self.status_for);
    };
  }

  httpserver::Handler Delete() const {
    return [self = *this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
      const auto id = ReadPathId(w, r, self.bad_id);
      if (!id) return;
      AnswerDone(w, self.app.Delete(r.context, *id), self.status_for);
    };
  }
};

}  // namespace mavrel::interfaces::api
