/*
 * Runs BufferedResponse against a sink that appends to a string and checks the exact bytes sent. A
 * test builds the response with Make, plays the handler's calls, ends with Finish and splits the
 * output with Parsed. The fixture's out_, sends_ and log_ gather what the response and its logger
 * produce, and fail_after_ makes the sink start failing.
 */
#include "interfaces/httpserver/buffered_response.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mavrel::interfaces::httpserver {
namespace {

// One answer as it went over the wire.
struct Wire {
  std::string head;  // status line and header block, without the blank line
  std::string body;
  // The line endings on both sides make this match a whole header line, not part of one; the
  // status line has none before it and cannot match.
  bool Has(const std::string& line) const {
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
  }
  bool HasName(const std::string& name) const {
    return head.find("\r\n" + name + ": ") != std::string::npos;
  }
};

class BufferedResponseTest : public ::testing::Test {
 protected:
  BufferedResponse Make(ResponseOptions options = {}) {
    // The response cannot be copied or moved, so it is built directly in the caller's variable. It
    // refers to the fixture's logger_ and, through the sink, to the fixture itself.
    return BufferedResponse(
        [this](std::string_view bytes) -> base::Error {
          // Only accepted sends are counted: with fail_after_ at 1 the first passes and each later
          // one fails, while -1 lets everything through.
          if (fail_after_ >= 0 && sends_ >= fail_after_)
            return base::Error::New("write: broken pipe");
          ++sends_;
          out_.append(bytes);
          return {};
        },
        logger_, std::move(options));
  }
  Wire Parsed() const {
    // Cuts at the first blank line, so a full head must have been sent. The head keeps its last
    // line ending (end + 2), which Has needs to find the final header; the body starts after all
    // four bytes.
    const size_t end = out_.find("\r\n\r\n");
    return Wire{out_.substr(0, end + 2), out_.substr(end + 4)};
  }

  std::string out_;
  int sends_ = 0;
  int fail_after_ = -1;
  std::vector<std::string> log_;
  Logger logger_{[this](std::string_view line) { log_.emplace_back(line); }};
};

TEST_F(BufferedResponseTest, SmallBodyGoesOutWithItsLengthAndDate) {
  auto w = Make();
  w.SetHeader("content-type", "application/json; charset=utf-8");
  w.WriteHeader(201);
  // An error converts to true, so ASSERT_FALSE means that the call succeeded.
  ASSERT_FALSE(w.Write("{\"id\":1}"));
  ASSERT_FALSE(w.Write("\n"));
  EXPECT_TRUE(out_.empty()) << "nothing is sent before the handler returns";
  ASSERT_FALSE(w.Finish());
  const Wire wire = Parsed();
  EXPECT_TRUE(wire.head.starts_with("HTTP/1.1 201 Created\r\n")) << wire.head;
  // Eight bytes of JSON and the line feed, summed over two writes.
  EXPECT_TRUE(wire.Has("Content-Length: 9"));
  EXPECT_TRUE(wire.Has("Content-Type: application/json; charset=utf-8"));
  EXPECT_TRUE(wire.HasName("Date"));
  EXPECT_FALSE(wire.HasName("Connection"));
  EXPECT_EQ("{\"id\":1}\n", wire.body);
  EXPECT_TRUE(w.KeepAlive());
}

TEST_F(BufferedResponseTest, EmptyAnswerIsA200WithZeroLength) {
  auto w = Make();
  ASSERT_FALSE(w.Finish());
  const Wire wire = Parsed();
  EXPECT_TRUE(wire.head.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_TRUE(wire.Has("Content-Length: 0"));
  EXPECT_EQ("", wire.body);
}

TEST_F(BufferedResponseTest, LargeBodyStreamsChunked) {
  auto w = Make();
  w.SetHeader("Content-Type", "text/csv; charset=utf-8");
  const std::string piece(1000, 'x');
  // After 65 pieces 65000 bytes are still held; the 66th makes 66000, passes 65536 and sends the
  // head with the first chunk. The other 34000 bytes wait for Finish.
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(w.Write(piece));
  EXPECT_FALSE(out_.empty()) << "the head goes out once the body passes the bound";
  ASSERT_FALSE(w.Finish());
  const Wire wire = Parsed();
  EXPECT_TRUE(wire.Has("Transfer-Encoding: chunked"));
  EXPECT_FALSE(wire.HasName("Content-Length"));
  // Decode the chunks back.
  std::string decoded;
  size_t pos = 0;
  // Each round reads a hexadecimal size, a line ending, n bytes and another line ending, hence the
  // step of n + 4 from eol.
  while (true) {
    const size_t eol = wire.body.find("\r\n", pos);
    ASSERT_NE(std::string::npos, eol);
    const size_t n = std::stoul(wire.body.substr(pos, eol - pos), nullptr, 16);
    if (n == 0) {
      // After the zero size just the closing line ending may remain.
      EXPECT_EQ("\r\n", wire.body.substr(eol + 2));
      break;
    }
    decoded += wire.body.substr(eol + 2, n);
    ASSERT_EQ("\r\n", wire.body.substr(eol + 2 + n, 2));
    pos = eol + 4 + n;
  }
  EXPECT_EQ(100000u, decoded.size());
  EXPECT_EQ(std::string::npos, decoded.find_first_not_of('x'));
}

TEST_F(BufferedResponseTest, DeclaredLengthStreamsUnframed) {
  auto w = Make();
  const std::string body(200000, 'j');
  w.SetHeader("Content-Length", std::to_string(body.size()));
  // One write above the bound goes straight out, with no chunk sizes around it because the length
  // is declared.
  ASSERT_FALSE(w.Write(body));
  ASSERT_FALSE(w.Finish());
  const Wire wire = Parsed();
  EXPECT_TRUE(wire.Has("Content-Length: 200000"));
  EXPECT_FALSE(wire.HasName("Transfer-Encoding"));
  EXPECT_EQ(body, wire.body);
  EXPECT_TRUE(w.KeepAlive());
}

TEST_F(BufferedResponseTest, WritingPastTheDeclaredLengthFails) {
  auto w = Make();
  w.SetHeader("Content-Length", "3");
  EXPECT_FALSE(w.Write("abc"));
  // The refused byte is neither counted nor kept, so Finish still sees 3 of 3 bytes and succeeds.
  EXPECT_TRUE(w.Write("d"));
  ASSERT_FALSE(w.Finish());
  EXPECT_EQ("abc", Parsed().body);
}

TEST_F(BufferedResponseTest, ShortOfTheDeclaredLengthClosesTheConnection) {
  auto w = Make();
  w.SetHeader("Content-Length", "10");
  ASSERT_FALSE(w.Write("abc"));
  // Finish reports no error for the 7 missing bytes; KeepAlive is what reveals them.
  ASSERT_FALSE(w.Finish());
  EXPECT_FALSE(w.KeepAlive());
}

TEST_F(BufferedResponseTest, HeadSendsHeadersAsForGetWithoutBody) {
  ResponseOptions options;
  options.head = true;
  auto w = Make(options);
  w.SetHeader("Content-Type", "application/json; charset=utf-8");
  ASSERT_FALSE(w.Write("[]\n"));
  ASSERT_FALSE(w.Finish());
  const Wire wire = Parsed();
  // The length comes from the count of written bytes, since a HEAD body is not buffered.
  EXPECT_TRUE(wire.Has("Content-Length: 3"));
  EXPECT_TRUE(wire.Has("Content-Type: application/json; charset=utf-8"));
  EXPECT_EQ("", wire.body);
}

TEST_F(BufferedResponseTest, NoContentCarriesNoLengthOrType) {
  auto w = Make();
  w.SetHeader("Content-Type", "application/json; charset=utf-8");
  w.WriteHeader(204);
  // This refusal does not break the response: Finish can still send the head.
  EXPECT_TRUE(w.Write("x")) << "a 204 takes no body";
  ASSERT_FALSE(w.Finish());
  const Wire wire = Parsed();
  EXPECT_TRUE(wire.head.starts_with("HTTP/1.1 204 No Content\r\n"));
  EXPECT_FALSE(wire.HasName("Content-Length"));
  EXPECT_FALSE(wire.HasName("Content-Type"));
  EXPECT_EQ("", wire.body);
}

TEST_F(BufferedResponseTest, SecondWriteHeaderIsIgnoredAndLogged) {
  auto w = Make();
  w.WriteHeader(404);
  // Dropped without a log line, so the single entry checked below comes from the second
  // WriteHeader.
  w.SetHeader("X-Late", "1");
  w.WriteHeader(500);
  ASSERT_FALSE(w.Finish());
  EXPECT_TRUE(Parsed().head.starts_with("HTTP/1.1 404 Not Found\r\n"));
  EXPECT_FALSE(Parsed().HasName("X-Late"));
  ASSERT_EQ(1u, log_.size());
  // The line opens with the time, which varies, so only its end is compared.
  EXPECT_TRUE(log_[0].ends_with(" http: superfluous response.WriteHeader call\n")) << log_[0];
}

TEST_F(BufferedResponseTest, PeerGoneFailsWritesAndCancelsTheContext) {
  ResponseOptions options;
  options.context = base::Context::WithCancel();
  // A copy kept by the test, to show that a cancel made through the response's own context is seen
  // here too.
  const base::Context ctx = options.context;
  fail_after_ = 1;  // the head goes out, the first chunk does not
  auto w = Make(options);
  ASSERT_FALSE(w.Write(std::string(70000, 'x')).Text().empty());
  EXPECT_TRUE(ctx.Cancelled());
  // Both calls return the stored error; the sink is not asked again.
  EXPECT_TRUE(w.Write("more"));
  EXPECT_TRUE(w.Finish());
  EXPECT_FALSE(w.KeepAlive());
}

TEST_F(BufferedResponseTest, ConnectionCloseAndHttp10Framing) {
  {
    ResponseOptions options;
    options.keep_alive = false;
    auto w = Make(options);
    ASSERT_FALSE(w.Finish());
    EXPECT_TRUE(Parsed().Has("Connection: close"));
    EXPECT_FALSE(w.KeepAlive());
  }
  // Both halves write to the same out_, and Parsed would otherwise find the first answer again.
  out_.clear();
  {
    ResponseOptions options;
    options.http11 = false;
    auto w = Make(options);
    ASSERT_FALSE(w.Write(std::string(70000, 'x')));
    ASSERT_FALSE(w.Finish());
    const Wire wire = Parsed();
    EXPECT_TRUE(wire.head.starts_with("HTTP/1.0 200 OK\r\n"));
    EXPECT_TRUE(wire.Has("Connection: close"))
        << "without a length the body ends with the connection";
    EXPECT_FALSE(wire.HasName("Transfer-Encoding"));
    EXPECT_EQ(70000u, wire.body.size());
  }
}

TEST_F(BufferedResponseTest, ShutdownEndsKeepAlive) {
  // The response holds just a pointer to the flag, so the flag has to outlive it. It is read when
  // the head is sent.
  std::atomic<bool> shutting_down{true};
  ResponseOptions options;
  options.shutting_down = &shutting_down;
  auto w = Make(options);
  ASSERT_FALSE(w.Finish());
  EXPECT_TRUE(Parsed().Has("Connection: close"));
  EXPECT_FALSE(w.KeepAlive());
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
