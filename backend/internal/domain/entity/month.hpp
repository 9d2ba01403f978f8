#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// A calendar month, as entries are grouped by it: an entry belongs to the
// month written in its own happened-at text (its first seven characters),
// the same month the monthly statistics put it in.
class Month {
 public:
  // Reads "YYYY-MM" (four digits, a dash, 01..12); nullopt for any other
  // text, and for year 0000.
  static std::optional<Month> Parse(std::string_view text);
  // The month `t` falls in as its own offset reads it.
  static Month Of(const Time& t);
  // The month `count` months after January of year 1 (0: 0001-01).
  static Month FromIndex(int64_t count) { return Month(count); }

  // Months since January of year 1; consecutive months differ by one.
  int64_t Index() const { return index_; }
  int64_t Year() const { return index_ / 12 + 1; }
  int Number() const { return static_cast<int>(index_ % 12) + 1; }  // 1..12
  int Days() const;
  // "YYYY-MM", as stored and as the API writes it.
  std::string Text() const;

  Month Plus(int64_t months) const { return Month(index_ + months); }
  friend auto operator<=>(const Month&, const Month&) = default;

 private:
  explicit Month(int64_t index) : index_(index) {}

  int64_t index_;
};

}  // namespace mavrel::domain::entity
