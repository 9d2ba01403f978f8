#pragma once

#include "interfaces/httpserver/server_impl.hpp"

namespace mavrel::interfaces::httpserver {

// One connection: waits for a request, reads it, hands it to the pool, and
// when the answer is out waits for the next one.
class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Impl& server, tcp::socket socket);

  void WaitForRequest();

  // Closes the connection while it waits for a request (shutdown).
  void CloseIdle();

 private:
  void OnReadable(const error_code& ec);

  void BeginRequest();

  void OnHeader(const error_code& ec);

  void ReadBody();

  void OnReadError(const error_code& ec);

  // Answers a request that cannot be served and ends the connection.
  void Refuse(int status, std::string_view text);
  // Refuses a body over the limit of the request's path.
  void RefuseTooLarge();

  void Dispatch();

  // Runs on a pool thread; the io thread leaves the socket alone meanwhile.
  void Handle(Request& request, ResponseOptions options);

  void AfterResponse(bool keep_alive);

  void EndRequest();

  // Ends the connection after an unread request: stop sending, then discard
  // what the peer still sends for a moment so that the answer is not lost
  // to a reset.
  void Linger();

  void Discard();

  void Close();

  Impl& server_;
  tcp::socket socket_;
  asio::steady_timer linger_;
  std::string peer_;  // "local->remote", for error texts
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::array<char, 4096> scratch_{};
  bool active_ = false;
  const Impl::LargeBody* large_body_ = nullptr;  // the current request's path, when large
};

}  // namespace mavrel::interfaces::httpserver
