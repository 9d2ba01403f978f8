#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace mavrel::interfaces::handler::apitest {

// Sets the process's local zone for the life of the object (tests only).
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace mavrel::interfaces::handler::apitest
