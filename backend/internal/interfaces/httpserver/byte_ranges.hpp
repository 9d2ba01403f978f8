#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace mavrel::interfaces::httpserver {

// One satisfiable part of a Range header, within the body.
struct ByteRange {
  int64_t start = 0;
  int64_t length = 0;
};

enum class RangeError { kNone, kInvalid, kNoOverlap };

// Reads a Range header "bytes=a-b, c-, -n" against a body of `size` bytes
// into `*out`, clipped to the body: kInvalid for a header that does not
// parse, kNoOverlap when no part lies within the body.
RangeError ParseRanges(std::string_view header, int64_t size, std::vector<ByteRange>* out);

}  // namespace mavrel::interfaces::httpserver
