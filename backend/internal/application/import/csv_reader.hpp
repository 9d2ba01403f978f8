#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavrel::application::import {

// One record of a CSV text and the line of the text on which it begins
// (1-based; a quoted field with line breaks makes the next record begin
// further down).
struct CsvRecord {
  int64_t line = 0;
  std::vector<std::string> fields;
};

// Reads CSV records from a text in memory: comma separator, fields in
// double quotes may hold commas, line breaks and doubled quotes. Records end
// at LF, CRLF or a lone CR. A leading UTF-8 byte-order mark is skipped.
//
// Lenient where files in the wild are sloppy: a quote inside an unquoted
// field is an ordinary character, and characters after a closing quote are
// kept. A quoted field that is still open at the end of the text is the one
// error; Next then returns false and Failed() tells.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);

  // Reads the next record into `record`, reusing its storage; false at the
  // end of the text or on the error. An empty line is a record with one
  // empty field.
  bool Next(CsvRecord& record);
  // True when reading stopped at a quoted field left open; the line where
  // that record began is in Failed-record's `line`.
  bool Failed() const { return failed_; }
  int64_t FailedLine() const { return failed_line_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int64_t line_ = 1;
  bool failed_ = false;
  int64_t failed_line_ = 0;
};

// True when the record is one empty field: a blank line.
bool IsBlank(const CsvRecord& record);

}  // namespace mavrel::application::import
