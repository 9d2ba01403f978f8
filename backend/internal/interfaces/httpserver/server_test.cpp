/*
 * Drives a real HttpServer over loopback with a blocking raw-socket client, so the tests see the
 * exact bytes of an answer and the moment a connection closes. The fixture listens on a free port
 * and runs Serve on its own thread; each test supplies a handler and sometimes short limits, then
 * talks through one or more Clients. Promises and atomics let a test hold a handler at a known
 * point while it checks the rest of the server. Teardown shuts the server down and waits for
 * Serve, unless the test has already done both and reset server_.
 */
#include "interfaces/httpserver/server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace mavrel::interfaces::httpserver {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// A raw HTTP client on one connection.
class Client {
 public:
  // `receive_buffer` > 0 shrinks the socket's receive buffer, so that a
  // client that reads nothing soon stops taking data.
  explicit Client(uint16_t port, int receive_buffer = 0) : socket_(ioc_) {
    // The socket is opened by hand so that the buffer size is set before connect, when TCP settles
    // the window it will offer.
    socket_.open(tcp::v4());
    if (receive_buffer > 0) {
      socket_.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    }
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  // Throws when the write fails; a test that expects the server to close under it uses TrySend.
  void Send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // Sends what the server still takes; false once it has closed.
  bool TrySend(const std::string& bytes) {
    boost::system::error_code ec;
    asio::write(socket_, asio::buffer(bytes), ec);
    return !ec;
  }
  // Reads one answer framed by Content-Length (or up to the close when it has none).
  std::string ReadResponse() {
    boost::system::error_code ec;
    // read_until may take in bytes past the blank line. in_ keeps them between calls, so the start
    // of a body or of a following answer is not lost.
    const size_t head_end = asio::read_until(socket_, asio::dynamic_buffer(in_), "\r\n\r\n", ec);
    if (ec) return "";
    std::string head = in_.substr(0, head_end);
    in_.erase(0, head_end);
    const size_t cl = head.find("\r\nContent-Length: ");
    if (cl == std::string::npos) {
      // An interim answer has neither a length nor a body; reading on to the close would hang, as
      // the server is waiting for the request's body.
      if (head.find(" 100 Continue\r\n") != std::string::npos) return head;
      asio::read(socket_, asio::dynamic_buffer(in_), ec);
      head += in_;
      in_.clear();
      return head;
    }
    // The searched text is 18 characters long, counting its leading line break, so cl + 18 is the
    // first digit; stoul stops at the line's end.
    const size_t n = std::stoul(head.substr(cl + 18));
    // With a length of 20 and 6 bytes already buffered, this reads 14 more. Anything beyond the
    // length stays in in_ for the next call.
    if (in_.size() < n)
      asio::read(socket_, asio::dynamic_buffer(in_), asio::transfer_exactly(n - in_.size()), ec);
    head += in_.substr(0, n);
    in_.erase(0, n);
    return head;
  }
  // True when the server has closed the connection.
  bool Closed() {
    // Blocks until a byte, a close or an error arrives. A byte that does arrive is consumed and
    // makes the result false, so call this only after the expected answers have been read.
    char c;
    boost::system::error_code ec;
    socket_.read_some(asio::buffer(&c, 1), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }

 private:
  asio::io_context ioc_;
  tcp::socket socket_;
  std::string in_;
};

// A test that takes the result of serving_ itself must reset server_ before it ends: get() leaves
// the future without a state, and TearDown would otherwise wait on it.
class ServerTest : public ::testing::Test {
 protected:
  void Start(Handler handler, ServerLimits limits = {}) {
    server_ = std::make_unique<HttpServer>(std::move(handler), logger_, limits);
    ASSERT_FALSE(server_->Listen("127.0.0.1", 0));
    serving_ = std::async(std::launch::async, [this] { return server_->Serve(); });
  }
  void TearDown() override {
    if (server_) {
      server_->Shutdown(1s);
      serving_.wait();
    }
  }

  // Declared before server_, so it is destroyed after it; the server keeps a reference to it.
  Logger logger_{[](std::string_view) {}};
  std::unique_ptr<HttpServer> server_;
  std::future<base::Error> serving_;
};

// Puts every part of the parsed request into the body, so that one string comparison checks
// method, decoded path, raw query and body together.
Handler Echo() {
  return [](ResponseWriter& w, const Request& r) {
    w.SetHeader("Content-Type", "text/plain; charset=utf-8");
    w.Write(r.method + " " + r.path + " ?" + r.raw_query + " body=" + r.body);
  };
}

TEST_F(ServerTest, KeepAliveServesSeveralRequestsOnOneConnection) {
  Start(Echo());
  Client c(server_->Port());
  c.Send("GET /a%20b?x=1 HTTP/1.1\r\nHost: h\r\n\r\n");
  std::string first = c.ReadResponse();
  EXPECT_TRUE(first.starts_with("HTTP/1.1 200 OK\r\n")) << first;
  // The path arrives decoded, with %20 as a space, while the query arrives raw and without its
  // question mark.
  EXPECT_TRUE(first.ends_with("GET /a b ?x=1 body=")) << first;
  c.Send("POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_TRUE(c.ReadResponse().ends_with("POST /p ? body=hello"));
  // ReadResponse doesn't know that this was a HEAD and may wait for a body; asking for a close
  // makes sure that such a read ends.
  c.Send("HEAD /h HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  const std::string head = c.ReadResponse();
  EXPECT_NE(std::string::npos, head.find("\r\nConnection: close\r\n"));
  EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "HEAD carries no body";
  EXPECT_TRUE(c.Closed());
}

TEST_F(ServerTest, ExpectContinueGetsAnInterimAnswer) {
  Start(Echo());
  Client c(server_->Port());
  c.Send("PUT /x HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n");
  // The two body bytes are sent only after this answer, which shows that the server does not wait
  // for the body first.
  EXPECT_EQ("HTTP/1.1 100 Continue\r\n\r\n", c.ReadResponse());
  c.Send("ok");
  EXPECT_TRUE(c.ReadResponse().ends_with("PUT /x ? body=ok"));
}

TEST_F(ServerTest, RefusesBadRequestsWithoutCrashing) {
  Start(Echo());
  // The oversized cases sit just past their limits. The X-Big value alone is 1048576 bytes, all of
  // kMaxHeaderBytes, so its name and the other lines exceed it. A length of 8388609 is
  // kMaxBodyBytes plus one, and is refused from the header alone, with no body sent.
  const struct {
    std::string request;
    std::string status_line;
  } cases[] = {
      {"NONSENSE\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"GET /%zz HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"GET / HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(1024 * 1024, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request: missing required Host header\r\n"},
      {"GET / HTTP/1.1\r\nHost: h\r\nHost: h\r\n\r\n",
       "HTTP/1.1 400 Bad Request: too many Host headers\r\n"},
      {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 8388609\r\n\r\n",
       "HTTP/1.1 413 Request Entity Too Large\r\n"},
  };
  for (const auto& c : cases) {
    Client client(server_->Port());
    client.Send(c.request);
    const std::string answer = client.ReadResponse();
    EXPECT_TRUE(answer.starts_with(c.status_line)) << answer;
    EXPECT_NE(std::string::npos, answer.find("Connection: close"));
  }
  // Still serving.
  Client c(server_->Port());
  c.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_TRUE(c.ReadResponse().starts_with("HTTP/1.1 200 OK\r\n"));
}

TEST_F(ServerTest, HeadersUpToOneMebibyteAreRead) {
  Start(Echo());
  Client c(server_->Port());
  std::string fields;
  // Each line is a little over 4000 bytes, so the loop stops after 103 fields at 412920 bytes.
  // With the 512012-byte cookie line and the rest, the header comes to 924963 bytes, under the
  // limit of 1048576.
  for (int i = 0; fields.size() < 400 * 1024; ++i) {
    fields += "X-F" + std::to_string(i) + ": " + std::string(4000, 'x') + "\r\n";
  }
  // A browser sends all its cookies in one line.
  const std::string cookie = "Cookie: c=" + std::string(500 * 1024, 'x') + "\r\n";
  c.Send("GET /many HTTP/1.1\r\nHost: h\r\n" + fields + cookie + "\r\n");
  EXPECT_TRUE(c.ReadResponse().ends_with("GET /many ? body="));
  // Reuses the connection, so the large header before it must have left nothing behind. The 100
  // KiB trailer field after the last chunk has to be read without becoming part of the body.
  c.Send(
      "POST /trailer HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
      "2\r\nok\r\n0\r\nX-T: " +
      std::string(100 * 1024, 't') + "\r\n\r\n");
  EXPECT_TRUE(c.ReadResponse().ends_with("POST /trailer ? body=ok"));
}

// A body sent with a transfer coding the server does not read must never
// pass for the next request.
TEST_F(ServerTest, UnsupportedTransferEncodingIsRefusedAndItsBodyNeverServed) {
  std::atomic<int> served{0};
  Start([&](ResponseWriter& w, const Request&) {
    ++served;
    w.Write("served");
  });
  // The last two would slip past a check that only looks for "chunked" at the end or anywhere in
  // the value: "xchunked" is another coding, and in "chunked, identity" it isn't the final one.
  for (const std::string coding : {"gzip", "xchunked", "chunked, identity"}) {
    Client c(server_->Port());
    // If the body were taken as empty, the DELETE would be parsed as a second request and would
    // raise the count.
    c.Send("POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: " + coding +
           "\r\n\r\nDELETE /b HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    const std::string answer = c.ReadResponse();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 501 Not Implemented\r\n")) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\nUnsupported transfer encoding")) << answer;
    EXPECT_TRUE(c.Closed());
  }
  // Checked before the well-formed chunked request below, which does reach the handler.
  EXPECT_EQ(0, served);
  Client chunked(server_->Port());
  chunked.Send(
      "POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n");
  EXPECT_TRUE(chunked.ReadResponse().ends_with("served"));
}

TEST_F(ServerTest, HttpOneZeroNeedsNoHost) {
  Start(Echo());
  Client c(server_->Port());
  c.Send("GET /old HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(c.ReadResponse().starts_with("HTTP/1.0 200 OK\r\n"));
}

// Peers that stop reading large answers, however many, leave the server
// free for everybody else: their answers wait in queues, not in workers.
TEST_F(ServerTest, StalledReadersDoNotHoldUpOtherRequests) {
  // The handler outlives this body while stalled answers wind down: it owns its data.
  const std::string chunk(64 * 1024, 'x');
  Start([chunk](ResponseWriter& w, const Request& r) {
    if (r.path != "/big") {
      w.Write("small");
      return;
    }
    // The write error ends the loop once the connection is gone; otherwise the handler would go on
    // producing data nobody can receive.
    for (int i = 0; i < 64; ++i) {  // 4 MiB, past the queue's high-water mark
      if (w.Write(chunk)) return;
    }
  });
  std::vector<std::unique_ptr<Client>> stalled;
  // 24 connections against 8 workers: if a handler blocked on a full queue kept its worker, the
  // first 8 would use up the pool and the small requests below would never run.
  for (size_t i = 0; i < 3 * HttpServer::kWorkers; ++i) {
    stalled.push_back(std::make_unique<Client>(server_->Port(), 4096));
    std::string requests;
    // Pipelined, so a connection that did get through one answer would go straight on to the next
    // 4 MiB.
    for (int n = 0; n < 4; ++n) requests += "GET /big HTTP/1.1\r\nHost: h\r\n\r\n";
    stalled.back()->Send(requests);
  }
  for (int round = 0; round < 3; ++round) {
    auto answer = std::async(std::launch::async, [this] {
      Client fresh(server_->Port());
      fresh.Send("GET /small HTTP/1.1\r\nHost: h\r\n\r\n");
      return fresh.ReadResponse();
    });
    ASSERT_EQ(std::future_status::ready, answer.wait_for(5s)) << "a fresh request waited";
    EXPECT_TRUE(answer.get().ends_with("small"));
  }
}

TEST_F(ServerTest, PeerThatTakesNothingIsDroppedAfterTheProgressLimit) {
  std::promise<base::Error> failed;
  ServerLimits limits;
  limits.progress = 200ms;
  Start(
      [&](ResponseWriter& w, const Request&) {
        const std::string chunk(64 * 1024, 'x');
        // Only a write error ends this loop. It comes once the queue is full, the peer has taken
        // nothing for 200 ms and the connection is marked broken.
        for (;;) {
          if (base::Error err = w.Write(chunk)) {
            failed.set_value(err);
            return;
          }
        }
      },
      limits);
  Client stalled(server_->Port(), 4096);
  stalled.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  auto err = failed.get_future();
  ASSERT_EQ(std::future_status::ready, err.wait_for(10s));
  EXPECT_NE(std::string::npos, err.get().Text().find("write tcp 127.0.0.1:"));
}

TEST_F(ServerTest, SilentConnectionsAreClosedAtTheirDeadlines) {
  ServerLimits limits;
  limits.header = 300ms;
  limits.idle = 300ms;
  limits.progress = 300ms;
  Start(Echo(), limits);
  const auto closes = [](Client& c) {
    // Closed has no timeout of its own, so it runs on another thread and gets 5 s, far more than
    // the 300 ms limits.
    auto closed = std::async(std::launch::async, [&c] { return c.Closed(); });
    return closed.wait_for(5s) == std::future_status::ready && closed.get();
  };
  Client silent(server_->Port());
  EXPECT_TRUE(closes(silent)) << "never sends a byte";
  Client partial_header(server_->Port());
  partial_header.Send("GET / HTTP/1.1\r\nHost: h\r\n");
  EXPECT_TRUE(closes(partial_header)) << "never ends its header";
  Client trickle(server_->Port());
  trickle.Send("G");
  // Each gap of 100 ms is within the limit, but the four add up to 400 ms, past the 300 ms allowed
  // for the whole header. TrySend is used because the server may already have closed.
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(100ms);  // keeps sending, slower than the limit allows
    trickle.TrySend("E");
  }
  EXPECT_TRUE(closes(trickle)) << "a header is due in full within the limit";
  Client partial_body(server_->Port());
  partial_body.Send("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nab");
  EXPECT_TRUE(closes(partial_body)) << "never ends its body";
  Client kept(server_->Port());
  kept.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_TRUE(kept.ReadResponse().starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_TRUE(closes(kept)) << "idles after its answer";
}

TEST_F(ServerTest, ShutdownClosesIdleConnectionsAndLetsRunningRequestsFinish) {
  std::promise<void> entered;
  std::atomic<bool> release{false};
  Start([&](ResponseWriter& w, const Request& r) {
    if (r.path == "/slow") {
      // A promise can be set only once, so the test may send just one request for /slow.
      entered.set_value();
      while (!release) std::this_thread::sleep_for(5ms);
    }
    w.Write("done");
  });
  Client idle(server_->Port());
  idle.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(idle.ReadResponse().ends_with("done"));
  Client busy(server_->Port());
  busy.Send("GET /slow HTTP/1.1\r\nHost: h\r\n\r\n");
  // Without this wait, Shutdown could start before the request reached the handler and find
  // nothing to wait for.
  entered.get_future().wait();

  // Shutdown blocks until the slow request is done, so it runs on another thread while this one
  // checks both connections.
  std::future<bool> drained =
      std::async(std::launch::async, [this] { return server_->Shutdown(3s); });
  EXPECT_TRUE(idle.Closed());
  EXPECT_EQ(std::future_status::timeout, drained.wait_for(100ms))
      << "waits for the running request";
  release = true;
  const std::string answer = busy.ReadResponse();
  // The request did not ask for a close; the header is there because the answer was written after
  // shutdown began.
  EXPECT_NE(std::string::npos, answer.find("\r\nConnection: close\r\n")) << answer;
  EXPECT_TRUE(answer.ends_with("done"));
  EXPECT_TRUE(drained.get());
  EXPECT_TRUE(serving_.get().Is(HttpServer::ErrServerClosed()));
  server_.reset();
}

TEST_F(ServerTest, ShutdownGivesUpAfterTheGraceTime) {
  std::promise<void> entered;
  std::atomic<bool> release{false};
  Start([&](ResponseWriter& w, const Request&) {
    entered.set_value();
    while (!release) std::this_thread::sleep_for(5ms);
    w.Write("late");
  });
  Client c(server_->Port());
  c.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  entered.get_future().wait();
  const auto start = std::chrono::steady_clock::now();
  // The handler is still spinning, so the count of active requests cannot reach zero and the full
  // grace time passes.
  EXPECT_FALSE(server_->Shutdown(300ms));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 2s);
  // Serve returns the same value as after a clean drain; only Shutdown's result tells the two
  // apart.
  EXPECT_TRUE(serving_.get().Is(HttpServer::ErrServerClosed()));
  release = true;  // lets the pool wind down when the server goes
  // Done here, while the flag and promise that the handler refers to still exist.
  server_.reset();
}

TEST(ServerListenTest, TakenPortIsAnError) {
  Logger logger([](std::string_view) {});
  HttpServer first(Echo(), logger);
  // The first server only has to hold the port; neither one serves, so the fixture isn't needed.
  ASSERT_FALSE(first.Listen("127.0.0.1", 0));
  HttpServer second(Echo(), logger);
  const base::Error err = second.Listen("127.0.0.1", first.Port());
  ASSERT_TRUE(err);
  EXPECT_EQ(
      "listen tcp 127.0.0.1:" + std::to_string(first.Port()) + ": bind: Address already in use",
      err.Text());
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
