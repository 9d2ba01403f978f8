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
  size_t offset = 0;  // where the record begins in the text
  std::vector<std::string> fields;
  bool too_wide = false;  // it had more cells than the reader keeps; `fields` holds the first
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
  // Keeps at most `max_fields` cells of a record; the cells beyond are read
  // past without being kept, so a line of millions of commas costs no memory.
  CsvReader(std::string_view text, size_t max_fields);

  // Goes on reading at `offset` of the same text (a record's beginning), on
  // line `line`; a failure is forgotten.
  void Seek(size_t offset, int64_t line);
  // The whole text read.
  std::string_view Text() const { return text_; }
  // Where the next record begins, and its line.
  size_t Position() const { return pos_; }
  int64_t Line() const { return line_; }

  // Reads the next record into `record`, reusing its storage; false at the
  // end of the text or on the error. An empty line is a record with one
  // empty field.
  bool Next(CsvRecord& record);
  // True when reading stopped at a quoted field left open; the line where
  // that record began is in Failed-record's `line`.
  bool Failed() const { return failed_; }
  int64_t FailedLine() const { return failed_line_; }

 private:
  // Reads a quoted field's text from pos_ up to its next quote into `cell`;
  // a doubled quote stays open, any other closes it (`*quoted` false).
  // False when no quote follows.
  bool ReadQuoted(std::string& cell, bool* quoted);

  std::string_view text_;
  size_t max_fields_;
  std::string beyond_;  // the cell being read past the kept ones
  size_t pos_ = 0;
  int64_t line_ = 1;
  bool failed_ = false;
  int64_t failed_line_ = 0;
};

// True when the record is one empty field: a blank line.
bool IsBlank(const CsvRecord& record);

}  // namespace mavrel::application::import
