// Time texts: any text either fails or reads as a time whose JSON form and
// stored form read back to the same instant and offset.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "domain/entity/time.hpp"

namespace entity = mavrel::domain::entity;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = entity::ParseRfc3339(text);
  if (!parsed) return 0;
  const entity::Time& t = *parsed;
  if (t.nanos < 0 || t.nanos > 999'999'999) __builtin_trap();
  const auto again = entity::ParseRfc3339(entity::FormatJson(t));
  if (!again || !(*again == t)) __builtin_trap();
  const auto stored = entity::ParseRfc3339(entity::FormatStored(t));
  if (!stored || stored->unix_seconds != t.unix_seconds || stored->nanos != 0 ||
      stored->offset_seconds != t.offset_seconds) {
    __builtin_trap();
  }
  return 0;
}
