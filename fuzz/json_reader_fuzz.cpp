// The JSON body readers over any bytes: never crash, and a body they accept
// fills the record with valid UTF-8 texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interfaces/codec/json_batch_reader.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/utf8.hpp"

namespace {

// The text counts as valid when ToValidUtf8 has nothing to replace: a lone 0xFF byte would come
// back as U+FFFD and compare unequal.
bool ValidUtf8(std::string_view s) { return mavrel::interfaces::codec::ToValidUtf8(s) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  mavrel::application::dto::TransactionInput txn;
  // DecodeJson's result tests true on failure, so the negation selects accepted bodies; what a
  // rejected body leaves in the record goes unchecked.
  if (!mavrel::interfaces::codec::DecodeJson(body, txn)) {
    if (!ValidUtf8(txn.type) || !ValidUtf8(txn.note)) __builtin_trap();
  }
  mavrel::application::dto::CategoryInput cat;
  if (!mavrel::interfaces::codec::DecodeJson(body, cat)) {
    if (!ValidUtf8(cat.name) || !ValidUtf8(cat.type) || !ValidUtf8(cat.icon)) __builtin_trap();
  }
  // No texts are checked here, so the result is dropped and the call only has to return.
  mavrel::application::dto::CategoryMerge merge;
  (void)mavrel::interfaces::codec::DecodeJson(body, merge);
  mavrel::interfaces::codec::BatchBody batch;
  if (!mavrel::interfaces::codec::DecodeJson(body, batch)) {
    if (!ValidUtf8(batch.action)) __builtin_trap();
    // An absent filter is replaced by an empty one, so the loop runs zero times.
    for (const auto& [name, value] : batch.filter.value_or(decltype(batch.filter)::value_type{})) {
      if (!ValidUtf8(name) || !ValidUtf8(value)) __builtin_trap();
    }
  }
  return 0;
}
