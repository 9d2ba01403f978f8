#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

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
constexpr int64_t kEarliestSystemTime = -kFileTimeEpochOffset;
constexpr int64_t kSecondsPer400Years = 146097LL * 86400;

SYSTEMTIME SystemTimeFromUnix(int64_t unix_seconds) {
  const uint64_t ticks = static_cast<uint64_t>(unix_seconds + kFileTimeEpochOffset) * 10'000'000;
  FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME st{};
  FileTimeToSystemTime(&ft, &st);
  return st;
}

int64_t UnixFromSystemTime(const SYSTEMTIME& st) {
  FILETIME ft{};
  SystemTimeToFileTime(&st, &ft);
  const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10'000'000) - kFileTimeEpochOffset;
}

// The local zone's rules for one year, as chosen in Windows' settings; the
// current rules when Windows has none of their own for that year.
class ZoneRules {
 public:
  explicit ZoneRules(WORD year) : ok_(GetTimeZoneInformationForYear(year, nullptr, &info_)) {}
  const TIME_ZONE_INFORMATION* get() const { return ok_ ? &info_ : nullptr; }

 private:
  TIME_ZONE_INFORMATION info_{};
  bool ok_;
};

}  // namespace

void PrepareConsole() { SetConsoleOutputCP(CP_UTF8); }

std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n > 0 ? Utf8FromWide(text, static_cast<int>(n)) : std::string();
  LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.'))
    out.pop_back();
  if (out.empty()) out = "Windows error " + std::to_string(code);
  return out;
}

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
  if (unix_seconds < kEarliestSystemTime) {
    // Windows converts nothing before 1601; the calendar repeats every 400
    // years, so read the same date of a later cycle.
    const int64_t cycles =
        (kEarliestSystemTime - unix_seconds + kSecondsPer400Years - 1) / kSecondsPer400Years;
    return LocalOffsetAt(unix_seconds + cycles * kSecondsPer400Years);
  }
  const SYSTEMTIME utc = SystemTimeFromUnix(unix_seconds);
  const ZoneRules zone(utc.wYear);
  SYSTEMTIME local;
  if (SystemTimeToTzSpecificLocalTime(zone.get(), &utc, &local)) {
    return static_cast<int32_t>(UnixFromSystemTime(local) - unix_seconds);
  }
  TIME_ZONE_INFORMATION current;
  GetTimeZoneInformation(&current);
  return -current.Bias * 60;  // past what Windows converts: the standard offset
}

std::optional<int64_t> LocalToUnix(int64_t year, int month, int day, int hour, int minute,
                                   int second) {
  if (year < 1601) {  // as in LocalOffsetAt: the same date 400 years on
    const int64_t cycles = (1601 - year + 399) / 400;
    const auto later = LocalToUnix(year + cycles * 400, month, day, hour, minute, second);
    if (!later) return std::nullopt;
    return *later - cycles * kSecondsPer400Years;
  }
  if (year > 30827) return std::nullopt;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = static_cast<WORD>(second);
  const ZoneRules zone(local.wYear);
  SYSTEMTIME utc;
  if (!TzSpecificLocalTimeToSystemTime(zone.get(), &local, &utc)) return std::nullopt;
  return UnixFromSystemTime(utc);
}

void NowUnix(int64_t* seconds, int32_t* nanos) {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const int64_t ticks =
      (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;  // 100 ns
  *seconds = ticks / 10'000'000 - kFileTimeEpochOffset;
  *nanos = static_cast<int32_t>(ticks % 10'000'000 * 100);
}

std::optional<std::string> OpenInBrowser(const std::string& url) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, url.data(), static_cast<int>(url.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, url.data(), static_cast<int>(url.size()), wide.data(), length);
  const auto done = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values above 32 mean success.
  if (done > 32) return std::nullopt;
  return SystemErrorText(static_cast<int>(GetLastError()));
}

void CatchStopSignals() {
  stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void WaitForStopSignal() { WaitForSingleObject(stop_event, INFINITE); }

}  // namespace mavrel::platform
