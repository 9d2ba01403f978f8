#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace mavrel::platform {

// Sets the process's local zone (TZ) for the life of the object; for tests
// of local-time rules on POSIX systems.
class ScopedLocalZone {
 public:
  explicit ScopedLocalZone(const char* zone) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedLocalZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedLocalZone(const ScopedLocalZone&) = delete;
  ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace mavrel::platform
