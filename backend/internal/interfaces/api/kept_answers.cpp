/*
 * Stores and finds answer bodies under one set of change counts, with mu_ guarding all of the
 * shared state. Each key in bodies_ stands once in oldest_first_, and bytes_ is the sum of the
 * body sizes, so the three must change together. Find hands out shared ownership, so a body
 * dropped meanwhile lives on for its reader.
 */
#include "interfaces/api/kept_answers.hpp"

namespace mavrel::interfaces::api {

using domain::repository::ChangeCounts;

std::shared_ptr<const std::string> KeptAnswers::Find(const std::string& key,
                                                     const ChangeCounts& counts) const {
  const std::lock_guard<std::mutex> lock(mu_);
  if (counts != counts_) return nullptr;
  const auto kept = bodies_.find(key);
  return kept == bodies_.end() ? nullptr : kept->second;
}

void KeptAnswers::Keep(const std::string& key, const ChangeCounts& counts, std::string body) {
  // This also lets the loop below end: a body within the bound fits once the others are gone.
  if (body.size() > max_bytes_) return;
  const std::lock_guard<std::mutex> lock(mu_);
  // Each count only grows: a body read at a smaller one predates a change.
  if (counts.entries < counts_.entries || counts.categories < counts_.categories) return;
  if (counts != counts_) {
    bodies_.clear();
    oldest_first_.clear();
    bytes_ = 0;
    counts_ = counts;
  }
  // A second entry for the key would put it in the queue twice and count its bytes twice.
  if (bodies_.contains(key)) return;
  // With a bound of 10 and two bodies of 4, a third of 4 would make 12, so the oldest goes and the
  // total ends at 8.
  while (bytes_ + body.size() > max_bytes_) {
    const auto oldest = bodies_.find(oldest_first_.front());
    bytes_ -= oldest->second->size();
    bodies_.erase(oldest);
    oldest_first_.pop_front();
  }
  bytes_ += body.size();
  oldest_first_.push_back(key);
  bodies_.emplace(key, std::make_shared<const std::string>(std::move(body)));
}

void KeptAnswers::Clear() {
  const std::lock_guard<std::mutex> lock(mu_);
  bodies_.clear();
  oldest_first_.clear();
  bytes_ = 0;
  // Back to the starting counts, so the next body kept sets them, even if they are lower than
  // before.
  counts_ = {-1, -1};
}

}  // namespace mavrel::interfaces::api
