#pragma once

// The few operating-system calls the program needs, behind one header so that
// a Windows build only has to supply another platform source.

#include <cstdint>
#include <optional>
#include <string>

namespace mavrel::platform {

// Readies standard error for the log: on Windows the console is switched to
// UTF-8 so the Chinese log lines read correctly. Call once, first.
void PrepareConsole();
// The operating system's text for one of its error codes (as UTF-8).
std::string SystemErrorText(int code);

// The full path of the running executable, or nullopt with `*error` set.
std::optional<std::string> ExecutablePath(std::string* error);
// The directory part of `path` (everything before the last separator).
std::string DirName(const std::string& path);
// `dir` and `name` joined by the platform's separator.
std::string JoinPath(const std::string& dir, const std::string& name);

// The local zone is the system's own setting (on Windows the zone chosen in
// its settings, whatever TZ says).
// The local zone's offset east of UTC, in seconds, at the given instant.
int32_t LocalOffsetAt(int64_t unix_seconds);
// The instant at which the local wall clock reads the given date and time;
// nullopt when the zone cannot tell. Gaps and overlaps resolve as mktime does.
std::optional<int64_t> LocalToUnix(int64_t year, int month, int day, int hour, int minute,
                                   int second);
// The current instant as seconds and nanoseconds since the Unix epoch.
void NowUnix(int64_t* seconds, int32_t* nanos);

// Hands `url` to the person's default browser without waiting for it: on
// Windows through the shell; elsewhere through xdg-open, and only inside a
// desktop session (DISPLAY or WAYLAND_DISPLAY set). nullopt when it was
// handed over or when there is no desktop to ask; else the failure's text.
std::optional<std::string> OpenInBrowser(const std::string& url);

// From this call on, the interrupt and termination signals (on Windows also
// Ctrl+Break, closing the console, log-off and shut-down) no longer end the
// process: they are kept for WaitForStopSignal. Call once, before the program
// says it has started, so that a stop sent at once is not lost.
void CatchStopSignals();
// Blocks until the first stop signal since CatchStopSignals has arrived.
// Later ones are ignored.
void WaitForStopSignal();

}  // namespace mavrel::platform
