#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace mavrel::domain::repository {

// Copies of the whole database: files in a backup folder, and copies
// streamed out. Every copy is consistent, taken while the database stays in
// use.
class BackupStore {
 public:
  virtual ~BackupStore() = default;

  // The names of the files in the folder; none when the folder is missing.
  virtual base::Result<std::vector<std::string>> List() const = 0;
  // Writes a copy into the folder (created when missing) under `name`. The
  // name appears only once the copy is complete.
  virtual base::Error Write(const std::string& name) const = 0;
  // Removes the folder's file `name`.
  virtual base::Error Remove(const std::string& name) const = 0;
  // Hands a copy's bytes to `sink` in order, through a temporary file that
  // is removed afterwards. Returns the first failure, the sink's included.
  virtual base::Error Stream(const std::function<base::Error(std::string_view)>& sink) const = 0;
  // The path of the folder's file `name`, for log lines.
  virtual std::string PathOf(const std::string& name) const = 0;
};

}  // namespace mavrel::domain::repository
