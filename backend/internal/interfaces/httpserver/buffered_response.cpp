/*
 * Builds one HTTP/1.x answer and hands its bytes to a sink. Headers collect until WriteHeader
 * fixes the status; Write then holds body bytes back until they outgrow kStreamThreshold, when it
 * chooses a framing, sends the head and starts to stream. Finish must come last: it sends a head
 * still held back, the rest of the buffer and the closing chunk. The first sink error stays in
 * broken_ and ends all further sending.
 */
#include "interfaces/httpserver/buffered_response.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "base/ascii.hpp"
#include "base/calendar.hpp"
#include "interfaces/httpserver/status_text.hpp"
#include "platform/platform.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

const base::Error& ErrBodyNotAllowed() {
  static const base::Error kErr =
      base::Error::New("http: request method or response status code does not allow body");
  return kErr;
}

const base::Error& ErrContentLength() {
  static const base::Error kErr =
      base::Error::New("http: wrote more than the declared Content-Length");
  return kErr;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "content-type" → "Content-Type"; names with bytes outside a token stay as given.
std::string CanonicalHeaderKey(std::string_view name) {
  for (const char c : name) {
    const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '!' || c == '#' || c == '$' ||
                       c == '%' || c == '&' || c == '\'' || c == '*' || c == '+' || c == '^' ||
                       c == '`' || c == '|' || c == '~';
    if (!token) return std::string(name);
  }
  std::string out(name);
  // A letter is raised at the start and after a hyphen and lowered elsewhere, so "ETag" is stored
  // as "Etag".
  bool upper = true;
  for (char& c : out) {
    c = upper ? Upper(c) : base::AsciiLower(c);
    upper = c == '-';
  }
  return out;
}

// "Mon, 02 Jan 2006 15:04:05 GMT".
std::string HttpDate(int64_t unix_seconds) {
  // Day 0, 1 January 1970, was a Thursday, so the table starts there.
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Rounds down rather than toward zero, so that times before 1970 fall on the right day: -1 gives
  // day -1 and second 86399, which is 23:59:59.
  const int64_t days = unix_seconds >= 0 ? unix_seconds / 86400 : (unix_seconds - 86399) / 86400;
  const int64_t secs = unix_seconds - days * 86400;
  int64_t year = 0;
  int month = 0;
  int day = 0;
  base::CivilFromDays(days, &year, &month, &day);
  // The double remainder keeps the index within 0 to 6 for negative days: day -1 gives 6, "Wed".
  return fmt::format("{}, {:02d} {} {:04d} {:02d}:{:02d}:{:02d} GMT", kDays[((days % 7) + 7) % 7],
                     day, kMonths[month - 1], year, secs / 3600, secs / 60 % 60, secs % 60);
}

int64_t NowUnixSeconds() {
  int64_t seconds = 0;
  int32_t nanos = 0;
  platform::NowUnix(&seconds, &nanos);
  return seconds;
}

}  // namespace

// keep_alive_ reads the options_ member, not the moved-from parameter, so options_ must stay
// declared before it.
BufferedResponse::BufferedResponse(ByteSink sink, const Logger& logger, ResponseOptions options)
    : sink_(std::move(sink)),
      logger_(logger),
      options_(std::move(options)),
      keep_alive_(options_.keep_alive) {}

const std::string* BufferedResponse::FindHeader(std::string_view name) const {
  for (const auto& [key, value] : headers_) {
    if (base::EqualsIgnoringAsciiCase(key, name)) return &value;
  }
  return nullptr;
}

void BufferedResponse::DeleteHeader(std::string_view name) {
  std::erase_if(headers_,
                [&](const auto& h) { return base::EqualsIgnoringAsciiCase(h.first, name); });
}

bool BufferedResponse::ShuttingDown() const {
  return options_.shutting_down != nullptr && options_.shutting_down->load();
}

void BufferedResponse::SetHeader(std::string_view name, std::string_view value) {
  // Headers freeze with the status, because WriteHeader has already read the Content-Length from
  // them.
  if (status_ != 0) return;
  DeleteHeader(name);
  headers_.emplace_back(CanonicalHeaderKey(name), std::string(value));
}

void BufferedResponse::WriteHeader(int status) {
  if (status_ != 0) {
    logger_.Print("http: superfluous response.WriteHeader call");
    return;
  }
  status_ = status;
  if (const std::string* cl = FindHeader("Content-Length")) {
    int64_t n = -1;
    // The whole value must be a number: "12a" stops before the end and is dropped, and the answer
    // is then framed as if no length had been set.
    const auto [end, ec] = std::from_chars(cl->data(), cl->data() + cl->size(), n);
    if (ec == std::errc() && end == cl->data() + cl->size() && n >= 0) {
      declared_length_ = n;
    } else {
      // Log first: cl points into headers_, and DeleteHeader removes that entry.
      logger_.Print(fmt::format("http: invalid Content-Length of \"{}\"", *cl));
      DeleteHeader("Content-Length");
    }
  }
}

base::Error BufferedResponse::Write(std::string_view bytes) {
  if (status_ == 0) WriteHeader(200);
  if (broken_) return broken_;
  if (!BodyAllowedForStatus(status_)) return ErrBodyNotAllowed();
  // Checked before counting or buffering, so a refused write leaves no trace: with 3 declared and
  // 3 written, one more byte gives 4 and is turned away whole.
  if (declared_length_ && written_ + static_cast<int64_t>(bytes.size()) > *declared_length_) {
    return ErrContentLength();
  }
  written_ += static_cast<int64_t>(bytes.size());
  // A HEAD body never reaches the buffer, so its head is not sent before Finish.
  if (options_.head || bytes.empty()) return {};
  buffer_.append(bytes);
  // Exactly 65536 bytes are still held. The bound also applies after the head is sent, which keeps
  // small writes from becoming small chunks.
  if (buffer_.size() <= kStreamThreshold) return {};
  if (!head_sent_) {
    Framing framing = Framing::kUntilClose;
    if (declared_length_) {
      framing = Framing::kLength;
    } else if (options_.http11) {
      framing = Framing::kChunked;
    }
    if (base::Error err = SendHead(framing)) return err;
  }
  return FlushBuffer();
}

base::Error BufferedResponse::Finish() {
  if (status_ == 0) WriteHeader(200);
  if (broken_) return broken_;
  if (!head_sent_) {
    // The whole body is known: answer with its length. A HEAD answer tells
    // the length only when the handler wrote a body small enough to hold back.
    const bool head_without_length =
        options_.head && (written_ == 0 || written_ > static_cast<int64_t>(kStreamThreshold));
    if (BodyAllowedForStatus(status_) && !declared_length_ && !head_without_length) {
      // No length was declared, so the counted one is added, even for an empty body.
      DeleteHeader("Content-Length");
      headers_.emplace_back("Content-Length", std::to_string(written_));
    }
    if (base::Error err = SendHead(Framing::kLength)) return err;
  }
  if (base::Error err = FlushBuffer()) return err;
  // The zero-size chunk marks the end of the body; without it the peer would wait for more.
  if (framing_ == Framing::kChunked) {
    if (base::Error err = Send("0\r\n\r\n")) return err;
  }
  // The peer still expects the missing bytes and would take the next answer for them.
  if (declared_length_ && !options_.head && written_ != *declared_length_) keep_alive_ = false;
  return {};
}

base::Error BufferedResponse::SendHead(Framing framing) {
  // Set before sending, so that a head that fails is not sent twice.
  head_sent_ = true;
  framing_ = framing;
  if (!BodyAllowedForStatus(status_)) {
    DeleteHeader("Content-Type");
    DeleteHeader("Content-Length");
  }
  // The framing is decided here, so a handler's own value must not contradict it.
  DeleteHeader("Transfer-Encoding");
  // A handler asks for the connection to end by setting "Connection: close".
  if (const std::string* connection = FindHeader("Connection");
      connection && base::EqualsIgnoringAsciiCase(*connection, "close")) {
    keep_alive_ = false;
  }
  // The handler's wish now lives in keep_alive_, from which a single Connection header is written
  // below.
  DeleteHeader("Connection");
  if (framing == Framing::kChunked) headers_.emplace_back("Transfer-Encoding", "chunked");
  if (framing == Framing::kUntilClose) keep_alive_ = false;
  if (ShuttingDown()) keep_alive_ = false;
  // HTTP/1.1 connections persist by default; only a 1.0 client has to be told.
  if (!keep_alive_) {
    headers_.emplace_back("Connection", "close");
  } else if (!options_.http11) {
    headers_.emplace_back("Connection", "keep-alive");
  }
  if (!FindHeader("Date")) {
    headers_.emplace_back("Date", HttpDate(NowUnixSeconds()));
  }
  std::stable_sort(headers_.begin(), headers_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  std::string head = options_.http11 ? "HTTP/1.1 " : "HTTP/1.0 ";
  const std::string_view text = StatusText(status_);
  // A status without a text, say 799, would read "799 status code 799".
  head += text.empty() ? fmt::format("{:03d} status code {}", status_, status_)
                       : fmt::format("{:03d} {}", status_, text);
  head += "\r\n";
  for (const auto& [key, value] : headers_) {
    head += key;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  head += "\r\n";
  return Send(head);
}

base::Error BufferedResponse::FlushBuffer() {
  // An empty chunk would read as the end of the body.
  if (buffer_.empty()) return {};
  std::string out;
  if (framing_ == Framing::kChunked) {
    // Chunk sizes are hexadecimal: 65537 bytes are announced as "10001".
    out = fmt::format("{:x}\r\n", buffer_.size());
    out += buffer_;
    out += "\r\n";
  } else {
    out.swap(buffer_);
  }
  buffer_.clear();
  return Send(out);
}

base::Error BufferedResponse::Send(std::string_view bytes) {
  if (broken_) return broken_;
  if (base::Error err = sink_(bytes)) {
    // The failure sticks: later calls return it without touching the sink, and the cancelled
    // context tells whoever watches it that the answer is no longer wanted.
    broken_ = err;
    keep_alive_ = false;
    options_.context.Cancel();
    return err;
  }
  return {};
}

}  // namespace mavrel::interfaces::httpserver
