#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::api {

// An in-memory response for tests, with the HTTP writer's rules: headers
// count until the status is sent, the first Write sends 200, a second
// status is ignored. Can be told to fail once a byte budget is spent.
class FakeResponse final : public httpserver::ResponseWriter {
 public:
  void SetHeader(std::string_view name, std::string_view value) override {
    if (!status) headers[std::string(name)] = std::string(value);
  }
  void WriteHeader(int code) override {
    if (status) {
      ++ignored_statuses;
      return;
    }
    status = code;
  }
  base::Error Write(std::string_view bytes) override {
    if (!status) WriteHeader(200);
    ++writes;
    if (fail_after && body.size() + bytes.size() > *fail_after) {
      body.append(bytes.substr(0, *fail_after - body.size()));
      return gone;
    }
    body.append(bytes);
    return {};
  }
  bool HeaderWritten() const override { return status.has_value(); }

  // The header's value, or "<none>".
  std::string Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "<none>" : it->second;
  }

  std::optional<int> status;
  std::map<std::string, std::string> headers;
  std::string body;
  int writes = 0;
  int ignored_statuses = 0;
  std::optional<size_t> fail_after;  // bytes taken before writes fail
  base::Error gone = base::Error::New("write: broken pipe");
};

}  // namespace mavrel::interfaces::api
