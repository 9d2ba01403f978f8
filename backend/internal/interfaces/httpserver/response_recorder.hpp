#pragma once

#include <map>
#include <string>
#include <string_view>

#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::httpserver {

// A ResponseWriter for tests: keeps the status, headers and body as written.
class ResponseRecorder final : public ResponseWriter {
 public:
  void SetHeader(std::string_view name, std::string_view value) override {
    if (status == 0) headers[Lower(name)] = std::string(value);
  }
  void WriteHeader(int code) override {
    if (status == 0) status = code;
  }
  base::Error Write(std::string_view bytes) override {
    if (status == 0) status = 200;
    body.append(bytes);
    return {};
  }
  bool HeaderWritten() const override { return status != 0; }

  // The header's value, "" when absent; `name` in any case.
  std::string Header(std::string_view name) const {
    const auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
  }
  bool HasHeader(std::string_view name) const { return headers.count(Lower(name)) > 0; }

  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

 private:
  static std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return out;
  }
};

}  // namespace mavrel::interfaces::httpserver
