/*
 * Carries one connection through a chain of asynchronous steps: wait for bytes, read and check the
 * header, read the body, run the handler on a pool thread, send the answer, then wait again or
 * close. Each pending step holds a shared pointer that keeps the session alive. The handler's
 * thread and the io thread share the output queue under out_mu_, and the handler's end is posted
 * back to the io thread. An answer is over once the handler has returned and the queue is empty,
 * in either order; both paths lead to AfterResponse.
 */
#include "interfaces/httpserver/session.hpp"

#include <fmt/format.h>

#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

// Compares categories, not values: bad_target only gives access to the category that Beast's HTTP
// errors share, so timeouts and socket errors don't match.
bool IsHttpParseError(const error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category();
}

}  // namespace

HttpServer::Impl::Session::Session(Impl& server, tcp::socket socket)
    : server_(server), stream_(std::move(socket)), linger_(stream_.get_executor()) {
  error_code ec;
  const tcp::endpoint local = stream_.socket().local_endpoint(ec);
  const tcp::endpoint remote = stream_.socket().remote_endpoint(ec);
  // Built now because the endpoints can't be read once the socket is closed, while write errors
  // still need to name them.
  peer_ = fmt::format("{}->{}", EndpointText(local), EndpointText(remote));
}

void HttpServer::Impl::Session::Start() {
  // Set before the first wait, so a new connection's silence counts against its header time rather
  // than the idle limit.
  header_due_ = std::chrono::steady_clock::now() + server_.limits.header;
  WaitForRequest();
}

// Only closes the socket. The pending read then fails, and OnFirstBytes takes the session out of
// the idle set, so the set doesn't change during this call.
void HttpServer::Impl::Session::CloseIdle() {
  error_code ec;
  stream_.socket().close(ec);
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
  // Still set only on a new connection; OnHeader clears it, so later waits fall under the idle
  // limit.
  if (header_due_) {
    stream_.expires_at(*header_due_);
  } else {
    stream_.expires_after(server_.limits.idle);
  }
  stream_.async_read_some(
      buffer_.prepare(kReadChunk),
      [self = shared_from_this()](const error_code& ec, size_t n) { self->OnFirstBytes(ec, n); });
}

void HttpServer::Impl::Session::OnFirstBytes(const error_code& ec, size_t n) {
  // The set holds raw pointers, so the session must leave it before this handler lets go of its
  // reference.
  server_.idle.erase(this);
  if (ec) {
    Close();
    return;
  }
  buffer_.commit(n);
  BeginRequest();
}

void HttpServer::Impl::Session::BeginRequest() {
  active_ = true;
  server_.MarkActive(1);
  if (!header_due_) header_due_ = Clock::now() + server_.limits.header;
  stream_.expires_at(*header_due_);
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
  // The header is read against the largest limit; once its path is known,
  // the request gets its own.
  parser_->LimitBody(server_.max_body_bytes);
  // Null also tells OnReadError that the path may not have been looked up yet.
  large_body_ = nullptr;
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](const error_code& ec, size_t) { self->OnHeader(ec); });
}

void HttpServer::Impl::Session::OnHeader(const error_code& ec) {
  header_due_.reset();
  if (ec) {
    OnReadError(ec);
    return;
  }
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  const std::string_view* expect = nullptr;
  for (const auto& [name, value] : parser_->fields()) {
    fields.emplace_back(name, value);
    if (expect == nullptr && boost::beast::iequals(name, "Expect")) expect = &fields.back().second;
  }
  if (const std::optional<Refusal> refusal = CheckRequestHead(parser_->version(), fields)) {
    Refuse(*refusal);
    return;
  }
  large_body_ = server_.LargeBodyFor(parser_->target());
  const uint64_t limit = large_body_ ? large_body_->limit : kMaxBodyBytes;
  // Refuses a declared length before any of the body is asked for; a length equal to the limit
  // passes. A chunked body has no length here and is stopped by LimitBody while it is read.
  if (const auto length = parser_->content_length(); length && *length > limit) {
    RefuseTooLarge();
    return;
  }
  parser_->LimitBody(limit);
  if (expect != nullptr && boost::beast::iequals(*expect, "100-continue") &&
      parser_->version() >= 11 && !parser_->is_done()) {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    stream_.expires_after(server_.limits.progress);
    asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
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
  if (parser_->is_done()) {
    Dispatch();
    return;
  }
  // Renewed for each part, so a long body may take any total time as long as data keeps coming.
  stream_.expires_after(server_.limits.progress);
  http::async_read_some(stream_, buffer_, *parser_,
                        [self = shared_from_this()](const error_code& ec, size_t) {
                          if (ec) {
                            self->OnReadError(ec);
                            return;
                          }
                          self->ReadBody();
                        });
}

void HttpServer::Impl::Session::OnReadError(const error_code& ec) {
  if (ec == http::error::header_limit) {
    Refuse(Plain(431, "Request Header Fields Too Large"));
  } else if (ec == http::error::body_limit) {
    // Over every limit already in the header: its path is known by now.
    if (!large_body_) large_body_ = server_.LargeBodyFor(parser_->target());
    RefuseTooLarge();
  } else if (IsHttpParseError(ec) && ec != http::error::end_of_stream &&
             ec != http::error::partial_message) {
    Refuse(Plain(400, "Bad Request"));
  } else {
    // Timeouts, resets and a peer that closed early end here. The last of these is reported as
    // end_of_stream or partial_message, which are HTTP errors but leave nobody to answer.
    Close();
  }
}

Refusal HttpServer::Impl::Session::Plain(int status, std::string_view reason) {
  return Refusal{status, std::string(reason), fmt::format("{} {}", status, reason)};
}

void HttpServer::Impl::Session::Refuse(const Refusal& refusal) {
  // Shared with the completion handler, since the write reads the string after this function has
  // returned. The answer has no length; the close marks its end.
  auto reply = std::make_shared<std::string>(
      fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/plain; charset=utf-8\r\n"
                  "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n{}",
                  refusal.status, refusal.reason, refusal.body));
  stream_.expires_after(server_.limits.progress);
  asio::async_write(
      stream_, asio::buffer(*reply),
      [self = shared_from_this(), reply](const error_code&, size_t) { self->Linger(); });
}

void HttpServer::Impl::Session::RefuseTooLarge() {
  if (!large_body_) {
    Refuse(Plain(413, "Request Entity Too Large"));
    return;
  }
  auto reply = std::make_shared<std::string>(
      fmt::format("HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: application/json; "
                  "charset=utf-8\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n{}",
                  large_body_->json_refusal));
  stream_.expires_after(server_.limits.progress);
  asio::async_write(
      stream_, asio::buffer(*reply),
      [self = shared_from_this(), reply](const error_code&, size_t) { self->Linger(); });
}

void HttpServer::Impl::Session::Dispatch() {
  Request request;
  request.method = parser_->method();
  request.target = parser_->target();
  if (!SplitRequestTarget(request.target, &request.path, &request.raw_query)) {
    Refuse(Plain(400, "Bad Request"));
    return;
  }
  request.headers = parser_->fields();
  request.body = std::move(parser_->body());
  request.context = base::Context::WithCancel();

  ResponseOptions options;
  options.head = request.method == "HEAD";
  options.http11 = parser_->version() >= 11;
  options.keep_alive = parser_->keep_alive();
  // Everything the request and options need has been taken by now. The next request gets a new
  // parser, while buffer_ keeps any pipelined bytes.
  parser_.reset();
  options.context = request.context;
  options.shutting_down = &server_.shutting_down;

  handler_done_ = false;
  server_.pool.Post(
      [self = shared_from_this(), request = std::move(request),
       options = std::move(options)]() mutable { self->Handle(request, std::move(options)); });
}

void HttpServer::Impl::Session::Handle(Request& request, ResponseOptions options) {
  // Capturing plain this is enough: the pool task that calls Handle holds the shared pointer until
  // it returns.
  BufferedResponse response([this](std::string_view bytes) { return Queue(bytes); }, server_.logger,
                            std::move(options));
  bool keep_alive = false;
  try {
    server_.handler(response, request);
    // A failed Finish rules out reuse, and so does an exception, which leaves the flag false: the
    // peer may have only part of an answer.
    keep_alive = !response.Finish() && response.KeepAlive();
  } catch (const std::exception& e) {
    server_.logger.Print(fmt::format("http: panic serving {}: {}", peer_, e.what()));
  }
  asio::post(stream_.get_executor(),
             [self = shared_from_this(), keep_alive] { self->OnHandlerDone(keep_alive); });
}

base::Error HttpServer::Impl::Session::Queue(std::string_view bytes) {
  std::unique_lock<std::mutex> lock(out_mu_);
  // After a break, each later write fails at once with the same error, which is how a running
  // handler learns of it.
  if (out_broken_) return out_broken_;
  out_queue_.emplace_back(bytes);
  out_queued_ += bytes.size();
  // At most one write chain runs at a time. Setting the flag under the lock keeps a second call
  // from starting another, which would mix up the bytes.
  if (!out_writing_) {
    out_writing_ = true;
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->WriteQueued(); });
  }
  // With nothing sent yet, 16 calls of 64 KiB reach exactly 1 MiB and return at once; the 17th
  // waits until no more than 512 KiB is left. The gap keeps the handler from waking for every
  // small write.
  if (out_queued_ <= kQueueHighWater) return {};
  const WorkerPool::BlockingScope waiting(server_.pool);
  while (!out_broken_ && out_queued_ > kQueueHighWater / 2) {
    if (server_.stopped) {
      out_broken_ = base::Error::New(fmt::format("write tcp {}: server stopped", peer_));
      break;
    }
    // Once the io thread has stopped, no OnWritten will notify, so the wait wakes every 100 ms to
    // look at the stopped flag.
    out_drained_.wait_for(lock, std::chrono::milliseconds(100));
  }
  return out_broken_;
}

void HttpServer::Impl::Session::WriteQueued() {
  {
    const std::lock_guard<std::mutex> lock(out_mu_);
    in_flight_.clear();
    while (!out_queue_.empty()) {
      // The strings move to in_flight_, which must not change until the write completes, as the
      // buffers point into it. Their bytes still count in out_queued_ until then.
      in_flight_.push_back(std::move(out_queue_.front()));
      out_queue_.pop_front();
    }
    // Cleared under the same lock that found the queue empty, so a later Queue call is sure to
    // start a new chain.
    if (in_flight_.empty()) out_writing_ = false;
  }
  if (in_flight_.empty()) {
    if (handler_done_) AfterResponse(keep_alive_);
    return;
  }
  std::vector<asio::const_buffer> buffers;
  buffers.reserve(in_flight_.size());
  for (const std::string& part : in_flight_) buffers.emplace_back(asio::buffer(part));
  stream_.expires_after(server_.limits.progress);
  asio::async_write(stream_, buffers, [self = shared_from_this()](const error_code& ec, size_t n) {
    self->OnWritten(ec, n);
  });
}

void HttpServer::Impl::Session::OnWritten(const error_code& ec, size_t n) {
  {
    const std::lock_guard<std::mutex> lock(out_mu_);
    out_queued_ -= std::min(n, out_queued_);
    if (ec) {
      out_broken_ = base::Error::New(fmt::format("write tcp {}: {}", peer_, ErrorText(ec)));
      out_queue_.clear();
      out_queued_ = 0;
      out_writing_ = false;
    }
    // Wakes a waiting handler both when space has been freed and when the connection has broken.
    out_drained_.notify_all();
  }
  if (ec) {
    // The handler may still run; it learns of the break from its next write.
    error_code ignored;
    stream_.socket().close(ignored);
    // If the handler is still running, OnHandlerDone finishes the request instead, so the end is
    // handled once.
    if (handler_done_) AfterResponse(false);
    return;
  }
  WriteQueued();
}

void HttpServer::Impl::Session::OnHandlerDone(bool keep_alive) {
  handler_done_ = true;
  keep_alive_ = keep_alive;
  bool sending = false;
  {
    const std::lock_guard<std::mutex> lock(out_mu_);
    sending = out_writing_;
    if (out_broken_) keep_alive_ = false;
  }
  // While a write chain is running, the request isn't over; WriteQueued sees handler_done_ and
  // finishes it when the queue is empty.
  if (!sending) AfterResponse(keep_alive_);
}

void HttpServer::Impl::Session::AfterResponse(bool keep_alive) {
  handler_done_ = false;
  EndRequest();
  if (keep_alive) {
    WaitForRequest();
  } else {
    Close();
  }
}

void HttpServer::Impl::Session::EndRequest() {
  // Several paths end a request, such as Linger followed by Close. The flag lets only the first
  // lower the count; a second would take it below zero and upset the wait for running requests.
  if (!active_) return;
  active_ = false;
  server_.MarkActive(-1);
}

// Closing a socket with unread input can reset the connection and destroy the refusal before the
// peer reads it. So only the sending side is shut, and input is read and dropped for up to 500 ms.
void HttpServer::Impl::Session::Linger() {
  EndRequest();
  error_code ec;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  stream_.expires_never();
  linger_.expires_after(std::chrono::milliseconds(500));
  linger_.async_wait([self = shared_from_this()](const error_code&) { self->Close(); });
  Discard();
}

void HttpServer::Impl::Session::Discard() {
  stream_.async_read_some(asio::buffer(scratch_),
                          [self = shared_from_this()](const error_code& ec, size_t) {
                            if (ec) {
                              // The peer is done, so there is no need to wait longer: cancelling
                              // the timer runs its handler, which closes the socket.
                              self->linger_.cancel();
                              return;
                            }
                            self->Discard();
                          });
}

void HttpServer::Impl::Session::Close() {
  EndRequest();
  error_code ec;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
  stream_.socket().close(ec);
}

}  // namespace mavrel::interfaces::httpserver
