#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "application/transactions_csv.hpp"
#include "base/error.hpp"

namespace mavrel::application {

// A CSV writer: comma separator, line-feed record ends, over a 4096-byte
// buffer in front of a sink. The first sink failure sticks: every later
// write and flush returns it without touching the sink again.
class Writer {
 public:
  static constexpr size_t kBufferSize = 4096;

  explicit Writer(const ByteSink& sink) : sink_(sink) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Writes one record, quoting the fields that need it.
  base::Error WriteRecord(std::initializer_list<std::string_view> fields) {
    return WriteRecord(std::span(fields.begin(), fields.size()));
  }
  base::Error WriteRecord(std::span<const std::string_view> fields);
  // Hands the buffered bytes to the sink.
  base::Error Flush();

 private:
  base::Error Append(std::string_view bytes);
  base::Error AppendField(std::string_view field);

  const ByteSink& sink_;
  std::array<char, kBufferSize> buf_;
  size_t used_ = 0;
  base::Error err_;
};

// True when a field must be enclosed in double quotes: it holds a comma, a
// double quote, CR or LF, is exactly `\.`, or starts with Unicode white space.
bool FieldNeedsQuotes(std::string_view field);

}  // namespace mavrel::application
