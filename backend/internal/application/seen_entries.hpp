#pragma once

#include <cstdint>
#include <unordered_set>

#include "application/entry_planner.hpp"
#include "domain/repository/import_repository.hpp"

namespace mavrel::application {

// The entries of a file seen so far, each kept as a 128-bit fingerprint of
// what makes two entries the same (domain::repository::Sameness), so that a
// file of millions of rows costs tens of bytes a row.
class SeenEntries {
 public:
  explicit SeenEntries(domain::repository::Sameness sameness) : sameness_(sameness) {}

  // True when no entry seen before is the same as `e`; notes `e` as seen.
  bool Insert(const PlannedEntry& e);

 private:
  struct Fingerprint {
    uint64_t a, b;
    bool operator==(const Fingerprint&) const = default;
  };
  struct Hash {
    size_t operator()(const Fingerprint& f) const { return f.a; }
  };

  domain::repository::Sameness sameness_;
  std::unordered_set<Fingerprint, Hash> seen_;
};

}  // namespace mavrel::application
