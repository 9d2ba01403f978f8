/*
 * Runs the listening side of the HTTP server on one asio io_context. Listen opens the acceptor,
 * Serve runs the loop, and each accepted socket becomes a Session before the next accept is
 * started. Shutdown is called from another thread: it posts the closing work to the loop, waits
 * for active work to end, then stops the loop. A failed Listen leaves the acceptor closed, which
 * Serve reports as an error.
 */
#include "interfaces/httpserver/server.hpp"

#include <fmt/format.h>

#include "interfaces/httpserver/server_impl.hpp"
#include "interfaces/httpserver/session.hpp"
#include "platform/platform.hpp"

namespace mavrel::interfaces::httpserver {

std::string EndpointText(const tcp::endpoint& ep) {
  return fmt::format("{}:{}", ep.address().to_string(), ep.port());
}

std::string ErrorText(const error_code& ec) {
  if (ec.category() == boost::system::system_category())
    return platform::SystemErrorText(ec.value());
  return ec.message();
}

void HttpServer::Impl::Accept() {
  acceptor.async_accept(
      [this](const error_code& ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void HttpServer::Impl::OnAccept(const error_code& ec, tcp::socket socket) {
  // A closed acceptor ends the chain of accepts. The second test catches a result that was already
  // queued when the acceptor closed; its socket closes as it goes out of scope.
  if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
  // Repeated failures wait 5, 10, 20 and so on up to 640 ms, then 1000 ms each time.
  if (ec) {
    // Out of descriptors and the like: back off and try again.
    accept_delay = accept_delay.count() == 0
                       ? std::chrono::milliseconds(5)
                       : std::min(accept_delay * 2, std::chrono::milliseconds(1000));
    logger.Print(fmt::format("http: Accept error: {}; retrying in {}ms", ErrorText(ec),
                             accept_delay.count()));
    accept_retry.expires_after(accept_delay);
    accept_retry.async_wait([this](const error_code& wec) {
      // Cancelling the timer sets the error, so no accept follows a shutdown.
      if (!wec) Accept();
    });
    return;
  }
  accept_delay = std::chrono::milliseconds(0);
  error_code opt_ec;
  // The error_code overloads do not throw, so a connection is served even if an option cannot be
  // set.
  socket.set_option(tcp::no_delay(true), opt_ec);
  socket.set_option(asio::socket_base::keep_alive(true), opt_ec);
  // No reference is kept here: after Start the session lives only through those taken elsewhere.
  std::make_shared<Session>(*this, std::move(socket))->Start();
  Accept();
}

HttpServer::HttpServer(Handler handler, const Logger& logger, ServerLimits limits)
    : impl_(std::make_unique<Impl>(std::move(handler), logger, limits)) {}

// Stopping makes run() return but does not wait for it. Serve must have returned before this, as
// impl_ is freed next.
HttpServer::~HttpServer() {
  impl_->stopped = true;
  impl_->ioc.stop();
}

const base::Error& HttpServer::ErrServerClosed() {
  static const base::Error kErr = base::Error::New("http: Server closed");
  return kErr;
}

// max_body_bytes ends up as the largest of all limits, whatever the order of calls.
void HttpServer::AllowLargeBody(std::string path, size_t limit, std::string json_refusal) {
  impl_->max_body_bytes = std::max(impl_->max_body_bytes, limit);
  impl_->large_bodies.push_back({std::move(path), limit, std::move(json_refusal)});
}

const HttpServer::Impl::LargeBody* HttpServer::Impl::LargeBodyFor(std::string_view target) const {
  // The path is compared as sent, without decoding; "/a?x=1" looks for "/a". Of two entries with
  // one path the earlier is found.
  const std::string_view path = target.substr(0, target.find('?'));
  for (const LargeBody& large : large_bodies) {
    if (large.path == path) return &large;
  }
  return nullptr;
}

base::Error HttpServer::Listen(const std::string& host, uint16_t port) {
  const auto fail = [&](std::string_view op, const error_code& ec) {
    // A separate code for the close, so that the cause in `ec` is still there to be reported.
    error_code close_ec;
    impl_->acceptor.close(close_ec);
    return base::Error::New(fmt::format("listen tcp {}:{}: {}: {}", host, port, op, ErrorText(ec)));
  };
  error_code ec;
  // Takes numeric addresses only; a host name such as "localhost" fails here.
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

uint16_t HttpServer::Port() const {
  error_code ec;
  // After listening on port 0 this is the port the system chose. On an error the endpoint is a
  // default one and the port 0.
  return impl_->acceptor.local_endpoint(ec).port();
}

base::Error HttpServer::Serve() {
  if (!impl_->acceptor.is_open()) return base::Error::New("http: no listener");
  // Posting starts the accepts on the loop itself and gives run() work to begin with.
  asio::post(impl_->ioc, [this] {
    if (!impl_->shutting_down) impl_->Accept();
  });
  try {
    impl_->ioc.run();
  } catch (const std::exception& e) {
    return base::Error::New(e.what());
  }
  // A normal end is reported as an error value too, which callers compare to tell it from a
  // failure.
  return ErrServerClosed();
}

// Must not be called on the loop's own thread, which has to run the posted work while this one
// waits. If nobody runs the loop, the wait lasts the whole grace and the result is false.
bool HttpServer::Shutdown(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  impl_->shutting_down = true;
  asio::post(impl_->ioc, [impl = impl_.get()] {
    error_code ec;
    impl->acceptor.close(ec);
    impl->accept_retry.cancel();
    // Iterates over a copy, so a session may leave the idle set while it is being closed.
    const std::set<Impl::Session*> idle = impl->idle;
    for (Impl::Session* session : idle) session->CloseIdle();
    // The flag changes under the mutex, so the waiter cannot miss the wake-up between testing its
    // condition and going to sleep.
    const std::lock_guard<std::mutex> lock(impl->mu);
    impl->listener_closed = true;
    impl->drained.notify_all();
  });
  bool drained = false;
  {
    std::unique_lock<std::mutex> lock(impl_->mu);
    // Zero active is not enough: until the acceptor is closed, another connection could still
    // arrive.
    drained = impl_->drained.wait_until(
        lock, deadline, [&] { return impl_->listener_closed && impl_->active == 0; });
  }
  // Reached after a timeout as well; work still active then is cut off, and false tells the caller
  // so.
  impl_->stopped = true;
  impl_->ioc.stop();
  return drained;
}

}  // namespace mavrel::interfaces::httpserver
