#include "interfaces/httpserver/session.hpp"

#include <fmt/format.h>

#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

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

HttpServer::Impl::Session::Session(Impl& server, tcp::socket socket)
    : server_(server), socket_(std::move(socket)), linger_(socket_.get_executor()) {
  error_code ec;
  const tcp::endpoint local = socket_.local_endpoint(ec);
  const tcp::endpoint remote = socket_.remote_endpoint(ec);
  peer_ = fmt::format("{}->{}", EndpointText(local), EndpointText(remote));
}

void HttpServer::Impl::Session::WaitForRequest() {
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

void HttpServer::Impl::Session::CloseIdle() {
  error_code ec;
  socket_.close(ec);
}

void HttpServer::Impl::Session::OnReadable(const error_code& ec) {
  server_.idle.erase(this);
  if (ec) {
    Close();
    return;
  }
  BeginRequest();
}

void HttpServer::Impl::Session::BeginRequest() {
  active_ = true;
  server_.MarkActive(1);
  parser_.emplace();
  // The header is read against the largest limit; once its path is known,
  // the request gets its own.
  parser_->body_limit(server_.max_body_bytes);
  large_body_ = nullptr;
  http::async_read_header(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](const error_code& ec, size_t) { self->OnHeader(ec); });
}

void HttpServer::Impl::Session::OnHeader(const error_code& ec) {
  if (ec) {
    OnReadError(ec);
    return;
  }
  large_body_ = server_.LargeBodyFor(parser_->get().target());
  const uint64_t limit = large_body_ ? large_body_->limit : kMaxBodyBytes;
  if (const auto length = parser_->content_length(); length && *length > limit) {
    RefuseTooLarge();
    return;
  }
  parser_->body_limit(limit);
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

void HttpServer::Impl::Session::ReadBody() {
  http::async_read(socket_, buffer_, *parser_,
                   [self = shared_from_this()](const error_code& ec, size_t) {
                     if (ec) {
                       self->OnReadError(ec);
                       return;
                     }
                     self->Dispatch();
                   });
}

void HttpServer::Impl::Session::OnReadError(const error_code& ec) {
  if (ec == http::error::header_limit) {
    Refuse(431, "Request Header Fields Too Large");
  } else if (ec == http::error::body_limit) {
    // Over every limit already in the header: its path is known by now.
    if (!large_body_) large_body_ = server_.LargeBodyFor(parser_->get().target());
    RefuseTooLarge();
  } else if (IsHttpParseError(ec) && ec != http::error::end_of_stream &&
             ec != http::error::partial_message) {
    Refuse(400, "Bad Request");
  } else {
    Close();
  }
}

void HttpServer::Impl::Session::Refuse(int status, std::string_view text) {
  auto reply =
      std::make_shared<std::string>(fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/plain; "
                                                "charset=utf-8\r\nConnection: close\r\n\r\n{} {}",
                                                status, text, status, text));
  asio::async_write(
      socket_, asio::buffer(*reply),
      [self = shared_from_this(), reply](const error_code&, size_t) { self->Linger(); });
}

void HttpServer::Impl::Session::RefuseTooLarge() {
  if (!large_body_) {
    Refuse(413, "Request Entity Too Large");
    return;
  }
  auto reply = std::make_shared<std::string>(
      fmt::format("HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: application/json; "
                  "charset=utf-8\r\nConnection: close\r\n\r\n{}",
                  large_body_->json_refusal));
  asio::async_write(
      socket_, asio::buffer(*reply),
      [self = shared_from_this(), reply](const error_code&, size_t) { self->Linger(); });
}

void HttpServer::Impl::Session::Dispatch() {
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

void HttpServer::Impl::Session::Handle(Request& request, ResponseOptions options) {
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

void HttpServer::Impl::Session::AfterResponse(bool keep_alive) {
  EndRequest();
  if (keep_alive) {
    WaitForRequest();
  } else {
    Close();
  }
}

void HttpServer::Impl::Session::EndRequest() {
  if (!active_) return;
  active_ = false;
  server_.MarkActive(-1);
}

void HttpServer::Impl::Session::Linger() {
  EndRequest();
  error_code ec;
  socket_.shutdown(tcp::socket::shutdown_send, ec);
  linger_.expires_after(std::chrono::milliseconds(500));
  linger_.async_wait([self = shared_from_this()](const error_code&) { self->Close(); });
  Discard();
}

void HttpServer::Impl::Session::Discard() {
  socket_.async_read_some(asio::buffer(scratch_),
                          [self = shared_from_this()](const error_code& ec, size_t) {
                            if (ec) {
                              self->linger_.cancel();
                              return;
                            }
                            self->Discard();
                          });
}

void HttpServer::Impl::Session::Close() {
  EndRequest();
  error_code ec;
  socket_.shutdown(tcp::socket::shutdown_both, ec);
  socket_.close(ec);
}

}  // namespace mavrel::interfaces::httpserver
