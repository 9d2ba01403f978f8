// Mavrel: keeps income and expense entries in mavrel.db beside the
// executable and serves the API and the web client on 127.0.0.1:18080.

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "composition/program.hpp"
#include "infrastructure/db/migrate.hpp"
#include "infrastructure/db/store.hpp"
#include "interfaces/httpserver/logger.hpp"
#include "interfaces/httpserver/server.hpp"
#include "interfaces/web_bundle.hpp"
#include "platform/platform.hpp"

namespace {

using mavrel::interfaces::httpserver::HttpServer;
using mavrel::interfaces::httpserver::Logger;

constexpr const char* kHost = "127.0.0.1";
constexpr uint16_t kPort = 18080;
constexpr const char* kAddress = "127.0.0.1:18080";
constexpr std::chrono::milliseconds kShutdownGrace{3000};

// A start-up failure: one line, then exit status 1 without running any
// clean-up (an open database is left as SQLite keeps it).
[[noreturn]] void Fatal(const Logger& logger, const std::string& message) {
  logger.Print(message);
  std::_Exit(1);
}

// The page opens in the person's browser after a start unless they asked
// otherwise: --no-browser, or MAVREL_NO_BROWSER=1 (the project's tests).
bool WantsBrowser(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--no-browser") return false;
  }
  const char* off = std::getenv("MAVREL_NO_BROWSER");
  return off == nullptr || std::string_view(off) != "1";
}

}  // namespace

int main(int argc, char** argv) {
  namespace db = mavrel::infrastructure::db;
  namespace platform = mavrel::platform;

  platform::PrepareConsole();
  const Logger logger;

  std::string path_error;
  const auto executable = platform::ExecutablePath(&path_error);
  if (!executable) Fatal(logger, "[引擎调度] 解析可执行文件路径失败: " + path_error);
  const std::string dir = platform::DirName(*executable);
  const std::string db_path = platform::JoinPath(dir, "mavrel.db");

  auto opened = db::Open(db_path);
  if (!opened) Fatal(logger, "[引擎调度] 打开数据库失败: " + opened.error().Text());
  db::Store& store = **opened;
  const auto migrate_started = std::chrono::steady_clock::now();
  db::MigrateReport migrated;
  if (const auto err = db::Migrate(store.DB(), &migrated)) {
    Fatal(logger, "[引擎调度] 建表失败: " + err.Text());
  }
  if (migrated.upgraded) {
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - migrate_started);
    logger.Print(
        fmt::format("[引擎调度] 数据库已升级: 已建立汇总表与备注索引, 用时 {} ms", took.count()));
  }
  logger.Print(fmt::format("[引擎调度] 数据库就绪: {} (SQLite/WAL)", db_path));

  // The file is checked in the background: the start does not wait for it.
  mavrel::composition::Program::Settings settings;
  settings.db_path = db_path;
  settings.backup_dir = platform::JoinPath(dir, "backups");
  settings.files = &mavrel::interfaces::WebBundle();
  settings.integrity_log = &logger;
  mavrel::composition::Program program(store.DB(), settings);
  HttpServer server(program.Handler(), logger);
  mavrel::composition::Program::ConfigureServer(server);
  if (const auto err = server.Listen(kHost, kPort)) {
    Fatal(logger, fmt::format("[引擎调度] 监听 {} 失败: {}", kAddress, err.Text()));
  }
  // A stop sent as soon as the start line is out must find its handler.
  platform::CatchStopSignals();
  logger.Print(fmt::format("[引擎调度] Mavrel已启动: http://{} (仅本机回环, 零外网)", kAddress));
  // Only a copy that serves takes backups and catches rules up: a second one
  // that cannot listen has stopped above. Both run beside the serving, so
  // the start line above never waits for them.
  program.StartUpkeep(logger);
  if (WantsBrowser(argc, argv)) {
    if (const auto failed = platform::OpenInBrowser(fmt::format("http://{}/", kAddress))) {
      logger.Print("[浏览器] 无法打开浏览器: " + *failed);
    }
  }

  std::thread serving([&server, &logger] {
    const auto err = server.Serve();
    if (err && !err.Is(HttpServer::ErrServerClosed()))
      logger.Print("[引擎调度] 服务异常退出: " + err.Text());
  });

  platform::WaitForStopSignal();
  program.StopUpkeep();
  const bool drained = server.Shutdown(kShutdownGrace);
  logger.Print("[引擎调度] 服务已停止");
  if (!drained) {
    // Requests still running end with the process. Closing the database
    // would wait for them, so it is left to SQLite's own recovery.
    std::_Exit(0);
  }
  serving.join();
  store.Close();
  return 0;
}
