#pragma once

#include "interfaces/httpserver/request_head_check.hpp"
#include "interfaces/httpserver/request_reader.hpp"
#include "interfaces/httpserver/server_impl.hpp"

namespace mavrel::interfaces::httpserver {

// One connection: waits for a request, reads it, hands it to the pool, sends
// the answer the handler queues, and when all of it is out waits for the next
// request. Every step on the socket runs on the io thread under a deadline.
class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Impl& server, tcp::socket socket);

  // A new connection: its first request's header is due within the header
  // limit from now.
  void Start();

  // Closes the connection while it waits for a request (shutdown).
  void CloseIdle();

 private:
  using Clock = std::chrono::steady_clock;

  void WaitForRequest();

  void OnFirstBytes(const error_code& ec, size_t n);

  void BeginRequest();

  void OnHeader(const error_code& ec);

  // Reads the body part by part: each part is due within the progress limit.
  void ReadBody();

  void OnReadError(const error_code& ec);

  static Refusal Plain(int status, std::string_view reason);

  // Answers a request that cannot be served and ends the connection.
  void Refuse(const Refusal& refusal);
  // Refuses a body over the limit of the request's path.
  void RefuseTooLarge();

  void Dispatch();

  // Runs on a pool thread; it touches the socket only through the queue.
  void Handle(Request& request, ResponseOptions options);

  // Queues answer bytes for the io thread (pool thread). Past the high-water
  // mark the handler waits until the peer has taken half of them, outside
  // the pool's count. The error once the connection is broken.
  base::Error Queue(std::string_view bytes);

  // Sends everything queued so far in one gathered write (io thread).
  void WriteQueued();

  void OnWritten(const error_code& ec, size_t n);

  // The handler has returned (io thread): once its answer is out, the
  // connection goes on or ends.
  void OnHandlerDone(bool keep_alive);

  void AfterResponse(bool keep_alive);

  void EndRequest();

  // Ends the connection after an unread request: stop sending, then discard
  // what the peer still sends for a moment so that the answer is not lost
  // to a reset.
  void Linger();

  void Discard();

  void Close();

  static constexpr size_t kReadChunk = 4096;

  Impl& server_;
  boost::beast::tcp_stream stream_;
  asio::steady_timer linger_;
  std::string peer_;  // "local->remote", for error texts
  boost::beast::flat_buffer buffer_;
  std::optional<RequestReader> parser_;
  std::array<char, 4096> scratch_{};
  bool active_ = false;
  const Impl::LargeBody* large_body_ = nullptr;  // the current request's path, when large
  std::optional<Clock::time_point> header_due_;  // while a request's header is awaited
  // io thread only:
  bool handler_done_ = false;
  bool keep_alive_ = false;
  std::vector<std::string> in_flight_;
  // The answer queue, shared with the handler's thread:
  std::mutex out_mu_;
  std::condition_variable out_drained_;
  std::deque<std::string> out_queue_;
  size_t out_queued_ = 0;  // bytes queued or in flight
  bool out_writing_ = false;
  base::Error out_broken_;
};

}  // namespace mavrel::interfaces::httpserver
