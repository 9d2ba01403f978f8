#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/logger.hpp"

namespace mavrel::interfaces::httpserver {

// How long a connection may keep the server waiting.
struct ServerLimits {
  // From a connection's start, or a kept-alive request's first byte, to the
  // end of the request's header.
  std::chrono::milliseconds header{std::chrono::seconds(30)};
  // From the end of an answer to the first byte of the next request.
  std::chrono::milliseconds idle{std::chrono::minutes(2)};
  // The longest the peer may take to send the next part of a body, or to
  // take the next part of an answer.
  std::chrono::milliseconds progress{std::chrono::seconds(30)};
};

// An HTTP/1.1 server with keep-alive. One thread accepts connections, reads
// requests and writes answers, all asynchronously; a pool of threads runs the
// handler, so requests on different connections run at the same time. An
// answer goes out from a queue: a handler never waits for the peer unless it
// has queued more than kQueueHighWater bytes, and a handler that waits does
// not count against the pool's kWorkers, so slow or stalled peers never hold
// up other requests. Connections that break the limits are closed. Oversized
// or malformed requests are answered 431, 413, 400 or 501 and the connection
// closed.
class HttpServer {
 public:
  static constexpr size_t kWorkers = 8;
  static constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;
  static constexpr size_t kMaxHeaderBytes = 1024 * 1024;
  static constexpr size_t kQueueHighWater = 1024 * 1024;

  // `handler` and `logger` must outlive the server.
  HttpServer(Handler handler, const Logger& logger, ServerLimits limits = {});
  ~HttpServer();

  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Lets requests to exactly `path` carry bodies of up to `limit` bytes
  // instead of kMaxBodyBytes; a larger body is refused with 413 and
  // `json_refusal` as a JSON body. Call before Serve.
  void AllowLargeBody(std::string path, size_t limit, std::string json_refusal);

  // Opens the TCP listener on `host`:`port` (port 0 picks a free one). The
  // error reads like "listen tcp 127.0.0.1:18080: bind: Address already in use".
  base::Error Listen(const std::string& host, uint16_t port);
  // The port the listener is bound to.
  uint16_t Port() const;
  // Serves on the listener until Shutdown is called, then returns
  // ErrServerClosed(); any other error means serving failed.
  base::Error Serve();
  // Stops accepting, closes idle connections, and waits until every running
  // request has finished or `grace` has passed; then makes Serve return.
  // Connections that are mid-request finish that answer and are closed.
  // True when no request was left running.
  bool Shutdown(std::chrono::milliseconds grace);

  // The value Serve returns after Shutdown; compare by identity.
  static const base::Error& ErrServerClosed();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mavrel::interfaces::httpserver
