#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::httpserver {

// An in-memory ResponseWriter for tests, with the server's rules: headers
// count until the status is sent, the first Write sends 200, a second status
// is ignored (and counted). Header names compare without case. Can be told
// to fail once a byte budget is spent.
class ResponseRecorder final : public ResponseWriter {
 public:
  void SetHeader(std::string_view name, std::string_view value) override {
    if (status == 0) headers[base::AsciiLower(name)] = std::string(value);
  }
  void WriteHeader(int code) override {
    if (status != 0) {
      ++ignored_statuses;
      return;
    }
    status = code;
  }
  base::Error Write(std::string_view bytes) override {
    if (status == 0) status = 200;
    ++writes;
    if (fail_after && body.size() + bytes.size() > *fail_after) {
      body.append(bytes.substr(0, *fail_after - body.size()));
      return gone;
    }
    body.append(bytes);
    return {};
  }
  bool HeaderWritten() const override { return status != 0; }

  // The header's value, "" when absent; `name` in any case.
  std::string Header(std::string_view name) const {
    const auto it = headers.find(base::AsciiLower(name));
    return it == headers.end() ? std::string() : it->second;
  }
  bool HasHeader(std::string_view name) const { return headers.count(base::AsciiLower(name)) > 0; }

  int status = 0;                              // 0 until a status is sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  int writes = 0;
  int ignored_statuses = 0;
  std::optional<size_t> fail_after;  // bytes taken before writes fail
  base::Error gone = base::Error::New("write: broken pipe");
};

}  // namespace mavrel::interfaces::httpserver
