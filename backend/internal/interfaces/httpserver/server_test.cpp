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
  explicit Client(uint16_t port) : socket_(ioc_) {
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  void Send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // Reads one answer framed by Content-Length (or up to the close when it has none).
  std::string ReadResponse() {
    boost::system::error_code ec;
    const size_t head_end = asio::read_until(socket_, asio::dynamic_buffer(in_), "\r\n\r\n", ec);
    if (ec) return "";
    std::string head = in_.substr(0, head_end);
    in_.erase(0, head_end);
    const size_t cl = head.find("\r\nContent-Length: ");
    if (cl == std::string::npos) {
      if (head.find(" 100 Continue\r\n") != std::string::npos) return head;
      asio::read(socket_, asio::dynamic_buffer(in_), ec);
      head += in_;
      in_.clear();
      return head;
    }
    const size_t n = std::stoul(head.substr(cl + 18));
    if (in_.size() < n)
      asio::read(socket_, asio::dynamic_buffer(in_), asio::transfer_exactly(n - in_.size()), ec);
    head += in_.substr(0, n);
    in_.erase(0, n);
    return head;
  }
  // True when the server has closed the connection.
  bool Closed() {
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

class ServerTest : public ::testing::Test {
 protected:
  void Start(Handler handler) {
    server_ = std::make_unique<HttpServer>(std::move(handler), logger_);
    ASSERT_FALSE(server_->Listen("127.0.0.1", 0));
    serving_ = std::async(std::launch::async, [this] { return server_->Serve(); });
  }
  void TearDown() override {
    if (server_) {
      server_->Shutdown(1s);
      serving_.wait();
    }
  }

  Logger logger_{[](std::string_view) {}};
  std::unique_ptr<HttpServer> server_;
  std::future<base::Error> serving_;
};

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
  EXPECT_TRUE(first.ends_with("GET /a b ?x=1 body=")) << first;
  c.Send("POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_TRUE(c.ReadResponse().ends_with("POST /p ? body=hello"));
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
  EXPECT_EQ("HTTP/1.1 100 Continue\r\n\r\n", c.ReadResponse());
  c.Send("ok");
  EXPECT_TRUE(c.ReadResponse().ends_with("PUT /x ? body=ok"));
}

TEST_F(ServerTest, RefusesBadRequestsWithoutCrashing) {
  Start(Echo());
  const struct {
    std::string request;
    std::string status_line;
  } cases[] = {
      {"NONSENSE\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"GET /%zz HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"GET / HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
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

TEST_F(ServerTest, ShutdownClosesIdleConnectionsAndLetsRunningRequestsFinish) {
  std::promise<void> entered;
  std::atomic<bool> release{false};
  Start([&](ResponseWriter& w, const Request& r) {
    if (r.path == "/slow") {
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
  entered.get_future().wait();

  std::future<bool> drained =
      std::async(std::launch::async, [this] { return server_->Shutdown(3s); });
  EXPECT_TRUE(idle.Closed());
  EXPECT_EQ(std::future_status::timeout, drained.wait_for(100ms))
      << "waits for the running request";
  release = true;
  const std::string answer = busy.ReadResponse();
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
  EXPECT_FALSE(server_->Shutdown(300ms));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 2s);
  EXPECT_TRUE(serving_.get().Is(HttpServer::ErrServerClosed()));
  release = true;  // lets the pool wind down when the server goes
  server_.reset();
}

TEST(ServerListenTest, TakenPortIsAnError) {
  Logger logger([](std::string_view) {});
  HttpServer first(Echo(), logger);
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
