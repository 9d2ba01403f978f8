#include <time.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace mavrel::platform {
namespace {

std::string Utf8FromWide(const wchar_t* text, int length) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

// Set by the console control handler; the one process-wide object the
// handler, which runs on a thread of its own, can reach.
HANDLE stop_event = nullptr;

BOOL WINAPI OnConsoleControl(DWORD type) {
  SetEvent(stop_event);
  // Windows ends the process as soon as the handler returns from a close,
  // log-off or shut-down event: hold it until the shutdown has run.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    Sleep(INFINITE);
  }
  return TRUE;
}

// Seconds between 1601-01-01 (FILETIME's epoch) and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;

}  // namespace

std::optional<std::string> ExecutablePath(std::string* error) {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) {
      *error = "GetModuleFileNameW failed with error " + std::to_string(GetLastError());
      return std::nullopt;
    }
    if (n < buf.size()) return Utf8FromWide(buf.data(), static_cast<int>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string DirName(const std::string& path) {
  const auto sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return ".";
  if (sep == 2 && path.size() > 1 && path[1] == ':') return path.substr(0, 3);  // "C:\"
  return path.substr(0, sep);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) return dir + name;
  return dir + "\\" + name;
}

int32_t LocalOffsetAt(int64_t unix_seconds) {
  const __time64_t t = unix_seconds;
  struct tm local {};
  if (_localtime64_s(&local, &t) != 0) return 0;
  // Reading the local wall clock as if it were UTC gives the offset.
  return static_cast<int32_t>(_mkgmtime64(&local) - t);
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
  local.tm_isdst = -1;
  const __time64_t t = _mktime64(&local);
  if (t == -1) return std::nullopt;
  return static_cast<int64_t>(t);
}

void NowUnix(int64_t* seconds, int32_t* nanos) {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const int64_t ticks =
      (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;  // 100 ns
  *seconds = ticks / 10'000'000 - kFileTimeEpochOffset;
  *nanos = static_cast<int32_t>(ticks % 10'000'000 * 100);
}

void WaitForStopSignal() {
  stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  WaitForSingleObject(stop_event, INFINITE);
}

}  // namespace mavrel::platform
