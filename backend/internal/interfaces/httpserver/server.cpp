#include "interfaces/httpserver/server.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "interfaces/httpserver/buffered_response.hpp"
#include "interfaces/httpserver/url_path.hpp"
#include "platform/platform.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

std::string EndpointText(const tcp::endpoint& ep) {
  return fmt::format("{}:{}", ep.address().to_string(), ep.port());
}

// The text of a socket error. System errors take the operating system's own
// wording, in UTF-8 on every platform.
std::string ErrorText(const error_code& ec) {
  if (ec.category() == boost::system::system_category())
    return platform::SystemErrorText(ec.value());
  return ec.message();
}

bool IsHttpParseError(const error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category();
}

// Splits a request target into its decoded path and raw query; false when
// the target is not a path (or absolute URL) or its escapes are broken.
bool SplitTarget(std::string_view target, std::string* path, std::string* raw_query) {
  if (target == "*") {
    *path = "*";
    return true;
  }
  if (const size_t q = target.find('?'); q != std::string_view::npos) {
    *raw_query = std::string(target.substr(q + 1));
    target = target.substr(0, q);
  }
  if (target.empty() || target.front() != '/') {
    const size_t scheme = target.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return false;
    const size_t slash = target.find('/', scheme + 3);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  std::optional<std::string> decoded = PathUnescape(target);
  if (!decoded) return false;
  *path = std::move(*decoded);
  return true;
}

}  // namespace

struct Server::Impl {
  class Session;

  Impl(Handler h, const Logger& l) : handler(std::move(h)), logger(l) {}

  void Accept();
  void OnAccept(const error_code& ec, tcp::socket socket);
  void MarkActive(int delta) {
    const std::lock_guard<std::mutex> lock(mu);
    active += delta;
    if (active == 0) drained.notify_all();
  }

  Handler handler;
  const Logger& logger;
  asio::io_context ioc{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
  tcp::acceptor acceptor{ioc};
  asio::steady_timer accept_retry{ioc};
  std::chrono::milliseconds accept_delay{0};
  asio::thread_pool pool{kWorkers};
  std::atomic<bool> shutting_down{false};
  std::set<Session*> idle;  // touched only on the io thread

  std::mutex mu;
  std::condition_variable drained;
  int active = 0;  // connections holding a request, from its first byte to its answer
  bool listener_closed = false;
};

// One connection: waits for a request, reads it, hands it to the pool, and
// when the answer is out waits for the next one.
class Server::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Impl& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)), linger_(socket_.get_executor()) {
    error_code ec;
    const tcp::endpoint local = socket_.local_endpoint(ec);
    const tcp::endpoint remote = socket_.remote_endpoint(ec);
    peer_ = fmt::format("{}->{}", EndpointText(local), EndpointText(remote));
  }

  void WaitForRequest() {
    if (server_.shutting_down) {
      Close();
      return;
    }
    if (buffer_.size() > 0) {  // a pipelined request has already begun
      BeginRequest();
      return;
    }
    server_.idle.insert(this);
    socket_.async_wait(tcp::socket::wait_read,
                       [self = shared_from_this()](const error_code& ec) { self->OnReadable(ec); });
  }

  // Closes the connection while it waits for a request (shutdown).
  void CloseIdle() {
    error_code ec;
    socket_.close(ec);
  }

 private:
  void OnReadable(const error_code& ec) {
    server_.idle.erase(this);
    if (ec) {
      Close();
      return;
    }
    BeginRequest();
  }

  void BeginRequest() {
    active_ = true;
    server_.MarkActive(1);
    parser_.emplace();
    parser_->body_limit(kMaxBodyBytes);
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](const error_code& ec, size_t) { self->OnHeader(ec); });
  }

  void OnHeader(const error_code& ec) {
    if (ec) {
      OnReadError(ec);
      return;
    }
    const auto& req = parser_->get();
    const auto expect = req.find(http::field::expect);
    if (expect != req.end() && boost::beast::iequals(expect->value(), "100-continue") &&
        req.version() >= 11 && !parser_->is_done()) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                        [self = shared_from_this()](const error_code& wec, size_t) {
                          if (wec) {
                            self->Close();
                            return;
                          }
                          self->ReadBody();
                        });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](const error_code& ec, size_t) {
                       if (ec) {
                         self->OnReadError(ec);
                         return;
                       }
                       self->Dispatch();
                     });
  }

  void OnReadError(const error_code& ec) {
    if (ec == http::error::header_limit) {
      Refuse(431, "Request Header Fields Too Large");
    } else if (ec == http::error::body_limit) {
      Refuse(413, "Request Entity Too Large");
    } else if (IsHttpParseError(ec) && ec != http::error::end_of_stream &&
               ec != http::error::partial_message) {
      Refuse(400, "Bad Request");
    } else {
      Close();
    }
  }

  // Answers a request that cannot be served and ends the connection.
  void Refuse(int status, std::string_view text) {
    auto reply =
        std::make_shared<std::string>(fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/plain; "
                                                  "charset=utf-8\r\nConnection: close\r\n\r\n{} {}",
                                                  status, text, status, text));
    asio::async_write(
        socket_, asio::buffer(*reply),
        [self = shared_from_this(), reply](const error_code&, size_t) { self->Linger(); });
  }

  void Dispatch() {
    http::request<http::string_body> req = parser_->release();
    parser_.reset();

    Request request;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    if (!SplitTarget(request.target, &request.path, &request.raw_query)) {
      Refuse(400, "Bad Request");
      return;
    }
    for (const auto& field : req) {
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(req.body());
    request.context = base::Context::WithCancel();

    ResponseOptions options;
    options.head = request.method == "HEAD";
    options.http11 = req.version() >= 11;
    options.keep_alive = req.keep_alive();
    options.context = request.context;
    options.shutting_down = &server_.shutting_down;

    asio::post(server_.pool, [self = shared_from_this(), request = std::move(request),
                              options = std::move(options)]() mutable {
      self->Handle(request, std::move(options));
    });
  }

  // Runs on a pool thread; the io thread leaves the socket alone meanwhile.
  void Handle(Request& request, ResponseOptions options) {
    BufferedResponse response(
        [this](std::string_view bytes) -> base::Error {
          error_code ec;
          asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ec);
          if (ec) return base::Error::New(fmt::format("write tcp {}: {}", peer_, ErrorText(ec)));
          return {};
        },
        server_.logger, std::move(options));
    bool keep_alive = false;
    try {
      server_.handler(response, request);
      keep_alive = !response.Finish() && response.KeepAlive();
    } catch (const std::exception& e) {
      server_.logger.Print(fmt::format("http: panic serving {}: {}", peer_, e.what()));
    }
    asio::post(socket_.get_executor(),
               [self = shared_from_this(), keep_alive] { self->AfterResponse(keep_alive); });
  }

  void AfterResponse(bool keep_alive) {
    EndRequest();
    if (keep_alive) {
      WaitForRequest();
    } else {
      Close();
    }
  }

  void EndRequest() {
    if (!active_) return;
    active_ = false;
    server_.MarkActive(-1);
  }

  // Ends the connection after an unread request: stop sending, then discard
  // what the peer still sends for a moment so that the answer is not lost
  // to a reset.
  void Linger() {
    EndRequest();
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    linger_.expires_after(std::chrono::milliseconds(500));
    linger_.async_wait([self = shared_from_this()](const error_code&) { self->Close(); });
    Discard();
  }

  void Discard() {
    socket_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](const error_code& ec, size_t) {
                              if (ec) {
                                self->linger_.cancel();
                                return;
                              }
                              self->Discard();
                            });
  }

  void Close() {
    EndRequest();
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
  }

  Impl& server_;
  tcp::socket socket_;
  asio::steady_timer linger_;
  std::string peer_;  // "local->remote", for error texts
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::array<char, 4096> scratch_{};
  bool active_ = false;
};

void Server::Impl::Accept() {
  acceptor.async_accept(
      [this](const error_code& ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void Server::Impl::OnAccept(const error_code& ec, tcp::socket socket) {
  if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
  if (ec) {
    // Out of descriptors and the like: back off and try again.
    accept_delay = accept_delay.count() == 0
                       ? std::chrono::milliseconds(5)
                       : std::min(accept_delay * 2, std::chrono::milliseconds(1000));
    logger.Print(fmt::format("http: Accept error: {}; retrying in {}ms", ErrorText(ec),
                             accept_delay.count()));
    accept_retry.expires_after(accept_delay);
    accept_retry.async_wait([this](const error_code& wec) {
      if (!wec) Accept();
    });
    return;
  }
  accept_delay = std::chrono::milliseconds(0);
  error_code opt_ec;
  socket.set_option(tcp::no_delay(true), opt_ec);
  socket.set_option(asio::socket_base::keep_alive(true), opt_ec);
  std::make_shared<Session>(*this, std::move(socket))->WaitForRequest();
  Accept();
}

Server::Server(Handler handler, const Logger& logger)
    : impl_(std::make_unique<Impl>(std::move(handler), logger)) {}

Server::~Server() {
  impl_->ioc.stop();
  impl_->pool.join();
}

const base::Error& Server::ErrServerClosed() {
  static const base::Error kErr = base::Error::New("http: Server closed");
  return kErr;
}

base::Error Server::Listen(const std::string& host, uint16_t port) {
  const auto fail = [&](std::string_view op, const error_code& ec) {
    error_code close_ec;
    impl_->acceptor.close(close_ec);
    return base::Error::New(fmt::format("listen tcp {}:{}: {}: {}", host, port, op, ErrorText(ec)));
  };
  error_code ec;
  const asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) return fail("resolve", ec);
  const tcp::endpoint endpoint(address, port);
  impl_->acceptor.open(endpoint.protocol(), ec);
  if (ec) return fail("socket", ec);
#ifndef _WIN32
  // Lets a restarted program bind the port while connections of the previous
  // run linger in TIME_WAIT. Not on Windows, where the option would let a
  // second process bind the same port.
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (ec) return fail("setsockopt", ec);
#endif
  impl_->acceptor.bind(endpoint, ec);
  if (ec) return fail("bind", ec);
  impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail("listen", ec);
  return {};
}

uint16_t Server::Port() const {
  error_code ec;
  return impl_->acceptor.local_endpoint(ec).port();
}

base::Error Server::Serve() {
  if (!impl_->acceptor.is_open()) return base::Error::New("http: no listener");
  asio::post(impl_->ioc, [this] {
    if (!impl_->shutting_down) impl_->Accept();
  });
  try {
    impl_->ioc.run();
  } catch (const std::exception& e) {
    return base::Error::New(e.what());
  }
  return ErrServerClosed();
}

bool Server::Shutdown(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  impl_->shutting_down = true;
  asio::post(impl_->ioc, [impl = impl_.get()] {
    error_code ec;
    impl->acceptor.close(ec);
    impl->accept_retry.cancel();
    const std::set<Impl::Session*> idle = impl->idle;
    for (Impl::Session* session : idle) session->CloseIdle();
    const std::lock_guard<std::mutex> lock(impl->mu);
    impl->listener_closed = true;
    impl->drained.notify_all();
  });
  bool drained = false;
  {
    std::unique_lock<std::mutex> lock(impl_->mu);
    drained = impl_->drained.wait_until(
        lock, deadline, [&] { return impl_->listener_closed && impl_->active == 0; });
  }
  impl_->ioc.stop();
  return drained;
}

}  // namespace mavrel::interfaces::httpserver
