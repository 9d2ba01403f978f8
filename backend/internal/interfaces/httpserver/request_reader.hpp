#pragma once

// Beast's HTTP parser filling this program's Request. Included only by the
// sources that read requests off the wire.

#include <boost/beast/http/basic_parser.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mavrel::interfaces::httpserver {

// Parses one request. Header fields are kept in a plain list: Beast's own
// field store refuses (by throwing) a field longer than 64 KiB, and the one
// Cookie line of a browser may be longer. Limits are the parser's:
// header_limit and body_limit.
class RequestReader final : public boost::beast::http::basic_parser<true> {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;

  const std::string& method() const { return method_; }
  const std::string& target() const { return target_; }
  unsigned version() const { return version_; }
  // The fields in arrival order, names as sent.
  const Fields& fields() const { return fields_; }
  // The body so far; complete once is_done().
  std::string& body() { return body_; }
  // Sets the parser's body_limit and remembers it: a chunked body, whose
  // size is not told in advance, gets that much room at its first chunk.
  // Room not yet written costs no memory, while growing by doubling would
  // hold the old copy beside the new one: twice the body for a moment.
  void LimitBody(std::uint64_t limit) {
    body_limit(limit);
    limit_ = limit;
  }

 private:
  using error_code = boost::beast::error_code;
  using string_view = boost::beast::string_view;

  void on_request_impl(boost::beast::http::verb, string_view method, string_view target,
                       int version, error_code&) override {
    method_.assign(method.data(), method.size());
    target_.assign(target.data(), target.size());
    version_ = static_cast<unsigned>(version);
  }
  void on_response_impl(int, string_view, int, error_code&) override {}
  void on_field_impl(boost::beast::http::field, string_view name, string_view value,
                     error_code&) override {
    fields_.emplace_back(std::string(name.data(), name.size()),
                         std::string(value.data(), value.size()));
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
    if (length) body_.reserve(static_cast<size_t>(*length));  // within body_limit
  }
  size_t on_body_impl(string_view bytes, error_code&) override {
    body_.append(bytes.data(), bytes.size());
    return bytes.size();
  }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  size_t on_chunk_body_impl(std::uint64_t, string_view bytes, error_code&) override {
    if (body_.capacity() < limit_) body_.reserve(static_cast<size_t>(limit_));
    body_.append(bytes.data(), bytes.size());
    return bytes.size();
  }
  void on_finish_impl(error_code&) override {}

  std::string method_;
  std::string target_;
  unsigned version_ = 11;
  Fields fields_;
  std::string body_;
  std::uint64_t limit_ = 0;
};

}  // namespace mavrel::interfaces::httpserver
