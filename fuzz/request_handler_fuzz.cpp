// The whole request handler as a function of a request, over an in-memory
// database: any bytes that read as an HTTP request get a well-formed HTTP
// answer, and an error under /api comes with a JSON error body (the
// multiplexer's plain 404 for paths no route takes aside).
#include <stdlib.h>

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/json.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "composition/program.hpp"
#include "fixed_clock.hpp"
#include "infrastructure/db/migrate.hpp"
#include "infrastructure/db/store.hpp"
#include "interfaces/httpserver/buffered_response.hpp"
#include "interfaces/httpserver/logger.hpp"
#include "interfaces/httpserver/request_head_check.hpp"
#include "interfaces/httpserver/request_reader.hpp"
#include "interfaces/httpserver/server.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace beast_http = boost::beast::http;
namespace http = mavrel::interfaces::httpserver;
using namespace mavrel;

namespace {

const std::vector<http::EmbeddedFile>& Files() {
  static const std::vector<http::EmbeddedFile> kFiles = {
      {"index.html", "<!doctype html><title>page</title>"},
      {"assets/index-1a2b.js", "console.log('script')"},
  };
  return kFiles;
}

// The program's objects over one in-memory database, built by the entry's
// own composition; the file counts as sound (the damaged case is the health
// guard's own test).
struct Program {
  Program() : store(Open()), program(store->DB(), Settings(clock)) {}

  // Backups asked for go to a fresh temporary folder.
  static std::string BackupDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "mavrel-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) __builtin_trap();
    return dir;
  }

  static composition::Program::Settings Settings(const domain::Clock& clock) {
    composition::Program::Settings settings;
    settings.db_path = ":memory:";
    settings.backup_dir = BackupDir();
    settings.files = &Files();
    settings.clock = &clock;
    return settings;
  }

  static std::unique_ptr<infrastructure::db::Store> Open() {
    auto store = infrastructure::db::Open(":memory:");
    if (!store || infrastructure::db::Migrate((*store)->DB())) __builtin_trap();
    return std::move(*store);
  }

  void Reset() {
    const base::Context ctx;
    if (!store->DB().Exec(ctx, "DELETE FROM transactions") ||
        !store->DB().Exec(ctx, "DELETE FROM categories")) {
      __builtin_trap();
    }
  }

  const fuzz::FixedClock clock;
  std::unique_ptr<infrastructure::db::Store> store;
  const composition::Program program;
  const http::Handler handler = program.Handler();
};

bool IsJsonErrorBody(const std::string& body) {
  boost::json::error_code ec;
  const boost::json::value v = boost::json::parse(body, ec);
  return !ec && v.is_object() && v.as_object().contains("error") &&
         v.as_object().at("error").is_string();
}

// Reads the answer back as a client would; false when it is not one
// well-formed HTTP answer.
bool CheckAnswer(const std::string& bytes, const http::Request& request, bool http11) {
  beast_http::response_parser<beast_http::string_body> parser;
  parser.eager(true);
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  if (request.method == "HEAD") parser.skip(true);
  boost::beast::error_code ec;
  const size_t used = parser.put(boost::asio::buffer(bytes), ec);
  if (ec) return false;
  if (!parser.is_done()) {
    parser.put_eof(ec);  // an answer framed by the end of the connection
    if (ec || !parser.is_done()) return false;
  } else if (used != bytes.size()) {
    return false;  // bytes after the answer
  }
  const auto& answer = parser.get();
  const int status = static_cast<int>(answer.result_int());
  if (status < 200 || status > 599) return false;
  if (answer.version() != (http11 ? 11 : 10)) return false;
  if (request.method == "HEAD") return true;
  const std::string type(answer[beast_http::field::content_type]);
  if (type == "application/json; charset=utf-8" && status >= 400 && !IsJsonErrorBody(answer.body()))
    return false;
  const bool api = request.path == "/api" || request.path.starts_with("/api/");
  const bool plain_not_found = status == 404 && answer.body() == "404 page not found\n";
  const bool redirect = status == 301 || status == 307 || status == 308;
  if (api && status >= 400 && !plain_not_found && !redirect && !IsJsonErrorBody(answer.body()))
    return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Program program;
  static const http::Logger logger([](std::string_view) {});
  static int runs = 0;
  if (++runs % 5000 == 0) program.Reset();  // keeps the tables small

  // Read as the server reads it.
  http::RequestReader parser;
  parser.eager(true);
  parser.header_limit(static_cast<std::uint32_t>(http::HttpServer::kMaxHeaderBytes));
  parser.body_limit(http::HttpServer::kMaxBodyBytes);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (ec || !parser.is_done()) return 0;  // the server answers those itself

  std::vector<std::pair<std::string_view, std::string_view>> fields;
  for (const auto& [name, value] : parser.fields()) fields.emplace_back(name, value);
  if (http::CheckRequestHead(parser.version(), fields)) return 0;

  http::Request request;
  request.method = parser.method();
  request.target = parser.target();
  if (!http::SplitRequestTarget(request.target, &request.path, &request.raw_query)) return 0;
  request.headers = parser.fields();
  request.body = parser.body();
  request.context = base::Context::WithCancel();

  std::string out;
  http::ResponseOptions options;
  options.head = request.method == "HEAD";
  options.http11 = parser.version() >= 11;
  options.keep_alive = parser.keep_alive();
  options.context = request.context;
  http::BufferedResponse response(
      [&out](std::string_view bytes) -> base::Error {
        out.append(bytes);
        return {};
      },
      logger, options);
  program.handler(response, request);
  if (response.Finish()) __builtin_trap();
  if (!CheckAnswer(out, request, options.http11)) __builtin_trap();
  return 0;
}
