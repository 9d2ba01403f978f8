#include "application/seen_entries.hpp"

#include <initializer_list>
#include <string_view>

namespace mavrel::application {
namespace {

// Two independent 64-bit hashes of the same fields: FNV-1a and a
// multiply-xorshift mix, each over the note's bytes and the numbers.
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

}  // namespace

bool SeenEntries::Insert(const PlannedEntry& e) {
  const auto& t = e.txn;
  uint64_t a = kFnvOffset, b = 0x243F6A8885A308D3ull;
  for (const unsigned char c : std::string_view(t.note)) {
    a = (a ^ c) * kFnvPrime;
    b = Mix(b, c);
  }
  std::initializer_list<int64_t> numbers = {static_cast<int64_t>(t.note.size()), t.amount,
                                            t.type == "income" ? 1 : 2, t.happened_at.unix_seconds,
                                            t.happened_at.offset_seconds};
  std::initializer_list<int64_t> wall = {
      static_cast<int64_t>(t.note.size()), t.amount, t.type == "income" ? 1 : 2,
      // The wall clock in the entry's own offset, and the category.
      t.happened_at.unix_seconds + t.happened_at.offset_seconds, t.category_id,
      e.new_category ? static_cast<int64_t>(*e.new_category) : -1};
  for (const int64_t n : sameness_ == domain::repository::Sameness::kWallClock ? wall : numbers) {
    a = (a ^ static_cast<uint64_t>(n)) * kFnvPrime;
    b = Mix(b, static_cast<uint64_t>(n));
  }
  return seen_.insert({a, b}).second;
}

}  // namespace mavrel::application
