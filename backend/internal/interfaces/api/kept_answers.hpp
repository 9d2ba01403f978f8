#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "domain/repository/change_counts.hpp"

namespace mavrel::interfaces::api {

// The bodies of read answers, kept with the change counts they were read
// at: a request asked again while the counts stay the same gets the kept
// body without a read of the file. Only the newest counts' bodies are kept,
// at most max_bytes of them (the oldest go first), so a client that varies
// its queries cannot make it grow. Safe for concurrent use.
class KeptAnswers {
 public:
  static constexpr size_t kDefaultMaxBytes = size_t{4} << 20;

  explicit KeptAnswers(size_t max_bytes = kDefaultMaxBytes) : max_bytes_(max_bytes) {}

  // The body kept for `key` at exactly these counts; null when there is none.
  std::shared_ptr<const std::string> Find(const std::string& key,
                                          const domain::repository::ChangeCounts& counts) const;

  // Keeps `body` for `key` at `counts`. Newer counts drop every body kept
  // at older ones; a body read at counts older than the kept ones is not
  // kept, as a later change has made it stale.
  void Keep(const std::string& key, const domain::repository::ChangeCounts& counts,
            std::string body);
  // Drops every kept body and the counts they were read at.
  void Clear();

 private:
  const size_t max_bytes_;
  mutable std::mutex mu_;
  domain::repository::ChangeCounts counts_{-1, -1};
  std::unordered_map<std::string, std::shared_ptr<const std::string>> bodies_;
  std::deque<std::string> oldest_first_;
  size_t bytes_ = 0;
};

}  // namespace mavrel::interfaces::api
