/*
 * Supplies the platform calls on POSIX systems, finding the executable through /proc. The path,
 * time and error functions are thin wrappers that turn C results into strings, optionals and
 * fixed-width integers. Stopping works through one semaphore: CatchStopSignals prepares it and
 * installs the handler, the handler posts to it, and WaitForStopSignal blocks on it, so those two
 * calls have to come in that order.
 */
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/platform.hpp"

namespace mavrel::platform {
namespace {

// Posted by the signal handler (sem_post is async-signal-safe); the one
// process-wide object a signal handler can reach.
sem_t stop_signals;

void OnStopSignal(int) { sem_post(&stop_signals); }

}  // namespace

void PrepareConsole() {}

std::string SystemErrorText(int code) { return std::strerror(code); }

std::optional<std::string> ExecutablePath(std::string* error) {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n < 0) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  // readlink writes no terminator, so the length comes from its return value.
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // "/opt/app" gives "/opt", "/app" gives "/" and "app" gives ".".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

int32_t LocalOffsetAt(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

std::optional<int64_t> LocalToUnix(int64_t year, int month, int day, int hour, int minute,
                                   int second) {
  struct tm local {};
  local.tm_year = static_cast<int>(year - 1900);
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies.
  local.tm_isdst = -1;
  errno = 0;
  const time_t t = mktime(&local);
  // -1 is also a real instant, one second before the epoch, so only errno tells a failure apart.
  if (t == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  return static_cast<int64_t>(t);
}

void NowUnix(int64_t* seconds, int32_t* nanos) {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  *seconds = ts.tv_sec;
  *nanos = static_cast<int32_t>(ts.tv_nsec);
}

std::optional<std::string> OpenInBrowser(const std::string& url) {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return std::nullopt;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  std::string arg = url;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (rc != 0) return "xdg-open: " + SystemErrorText(rc);
  // Reaped on the side: xdg-open may stay as long as the browser it started.
  std::thread([pid] {
    int status = 0;
    // Without this wait the finished child would stay a zombie for as long as the program runs.
    waitpid(pid, &status, 0);
  }).detach();
  return std::nullopt;
}

void CatchStopSignals() {
  // The semaphore must be ready before the handlers that post to it. Its count keeps a signal that
  // arrives before anyone waits.
  sem_init(&stop_signals, 0, 0);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void WaitForStopSignal() {
  // A signal handler can interrupt the wait itself, so EINTR means try again, not stop.
  while (sem_wait(&stop_signals) != 0 && errno == EINTR) {
  }
}

}  // namespace mavrel::platform
