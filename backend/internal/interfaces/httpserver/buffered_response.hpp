#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "interfaces/httpserver/logger.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::httpserver {

// Where the bytes of an answer go: the connection. Returns an error when the
// peer no longer takes data.
using ByteSink = std::function<base::Error(std::string_view bytes)>;

// How the request that is being answered was sent.
struct ResponseOptions {
  bool head = false;       // a HEAD request: the body is counted, never sent
  bool http11 = true;      // HTTP/1.1 (else 1.0: no chunked encoding)
  bool keep_alive = true;  // the request lets the connection be reused
  base::Context context;   // cancelled when a write to the peer fails
  // Set once the server is shutting down: answers then close the connection.
  const std::atomic<bool>* shutting_down = nullptr;
};

// A ResponseWriter over one connection. The body is held back until the
// handler returns, so that the answer goes out with a Content-Length; once it
// passes kStreamThreshold bytes the header is sent and the body streams on
// (chunked unless the handler declared a Content-Length). Adds the Date
// header; 204 and 304 answers carry no Content-Length or Content-Type.
class BufferedResponse final : public ResponseWriter {
 public:
  static constexpr size_t kStreamThreshold = 64 * 1024;

  BufferedResponse(ByteSink sink, const Logger& logger, ResponseOptions options);

  BufferedResponse(const BufferedResponse&) = delete;
  BufferedResponse& operator=(const BufferedResponse&) = delete;

  void SetHeader(std::string_view name, std::string_view value) override;
  void WriteHeader(int status) override;
  base::Error Write(std::string_view bytes) override;
  bool HeaderWritten() const override { return status_ != 0; }

  // Completes the answer once the handler has returned (sends a 200 with an
  // empty body when the handler wrote nothing). Returns the write error, if any.
  base::Error Finish();
  // True when the connection may carry another request after this answer.
  bool KeepAlive() const { return keep_alive_; }

 private:
  enum class Framing { kLength, kChunked, kUntilClose };

  const std::string* FindHeader(std::string_view name) const;
  void DeleteHeader(std::string_view name);
  bool ShuttingDown() const;
  // Sends the status line and the header block with the given framing.
  base::Error SendHead(Framing framing);
  // Sends what the buffer holds, framed as chosen.
  base::Error FlushBuffer();
  base::Error Send(std::string_view bytes);

  ByteSink sink_;
  const Logger& logger_;
  ResponseOptions options_;
  bool keep_alive_;

  std::vector<std::pair<std::string, std::string>> headers_;
  int status_ = 0;
  std::optional<int64_t> declared_length_;
  int64_t written_ = 0;  // body bytes the handler wrote (counted for HEAD too)
  std::string buffer_;
  bool head_sent_ = false;
  Framing framing_ = Framing::kLength;
  base::Error broken_;
};

}  // namespace mavrel::interfaces::httpserver
