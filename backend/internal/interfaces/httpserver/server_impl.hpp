#pragma once

// The state of a running HttpServer, shared by its listener (server.cpp) and its
// connections (session.cpp). Only those two sources include it: it brings in
// Asio and Beast.

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interfaces/httpserver/buffered_response.hpp"
#include "interfaces/httpserver/server.hpp"
#include "interfaces/httpserver/worker_pool.hpp"

namespace mavrel::interfaces::httpserver {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// "address:port".
std::string EndpointText(const tcp::endpoint& ep);
// The text of a socket error. System errors take the operating system's own
// wording, in UTF-8 on every platform.
std::string ErrorText(const error_code& ec);

struct HttpServer::Impl {
  class Session;

  Impl(Handler h, const Logger& l, ServerLimits lim)
      : handler(std::move(h)), logger(l), limits(lim) {}

  // A path whose requests may carry larger bodies.
  struct LargeBody {
    std::string path;
    size_t limit;
    std::string json_refusal;
  };
  // The entry for the request target's path, or null.
  const LargeBody* LargeBodyFor(std::string_view target) const;

  void Accept();
  void OnAccept(const error_code& ec, tcp::socket socket);
  void MarkActive(int delta) {
    const std::lock_guard<std::mutex> lock(mu);
    active += delta;
    if (active == 0) drained.notify_all();
  }

  Handler handler;
  const Logger& logger;
  const ServerLimits limits;
  std::vector<LargeBody> large_bodies;    // set before serving, read-only after
  size_t max_body_bytes = kMaxBodyBytes;  // the largest limit of any path
  asio::io_context ioc{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
  tcp::acceptor acceptor{ioc};
  asio::steady_timer accept_retry{ioc};
  std::chrono::milliseconds accept_delay{0};
  WorkerPool pool{kWorkers};
  std::atomic<bool> shutting_down{false};
  // Set once the io thread has stopped: queued answers will never drain.
  std::atomic<bool> stopped{false};
  std::set<Session*> idle;  // touched only on the io thread

  std::mutex mu;
  std::condition_variable drained;
  int active = 0;  // connections holding a request, from its first byte to its answer
  bool listener_closed = false;
};

}  // namespace mavrel::interfaces::httpserver
