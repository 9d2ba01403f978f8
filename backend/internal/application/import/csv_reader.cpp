/*
 * Splits CSV text in one forward pass, with pos_ as the cursor and line_ counting line ends,
 * including those inside quotes. Next builds a record field by field and calls ReadQuoted once for
 * each closing or doubled quote it meets. After a failure Next keeps returning false until Seek
 * clears it, and the record then holds only partial fields.
 */
#include "application/import/csv_reader.hpp"

namespace mavrel::application::import {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::string_view text, size_t max_fields)
    : text_(text), max_fields_(max_fields) {
  if (text_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

void CsvReader::Seek(size_t offset, int64_t line) {
  pos_ = offset;
  line_ = line;
  failed_ = false;
}

bool CsvReader::ReadQuoted(std::string& cell, bool* quoted) {
  // Copy everything up to the next quote in one go.
  const size_t quote = text_.find('"', pos_);
  if (quote == std::string_view::npos) return false;
  for (size_t i = pos_; i < quote; ++i) {
    const char d = text_[i];
    // The CR of a CRLF is not counted, because its LF is: "one\r\ntwo" adds one line.
    if (d == '\n' || (d == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) ++line_;
  }
  cell.append(text_.substr(pos_, quote - pos_));
  pos_ = quote + 1;
  // For "say ""hi""" the first call appends the text and one quote, steps over the second, and
  // leaves the field open for the next call.
  if (pos_ < text_.size() && text_[pos_] == '"') {
    cell.push_back('"');
    ++pos_;
  } else {
    *quoted = false;
  }
  return true;
}

bool CsvReader::Next(CsvRecord& record) {
  if (failed_ || pos_ >= text_.size()) return false;
  record.line = line_;
  record.offset = pos_;
  record.too_wide = false;
  size_t used = 0;  // fields of `record` filled so far; the rest are stale
  auto field = [&]() -> std::string& {
    // Cells past the limit share one scratch string, yet are still parsed, so quoted commas and
    // line breaks in them do not end the record early.
    if (used == max_fields_) {
      record.too_wide = true;
      beyond_.clear();
      return beyond_;
    }
    if (used == record.fields.size()) record.fields.emplace_back();
    std::string& f = record.fields[used++];
    f.clear();
    return f;
  };

  std::string* current = &field();
  bool quoted = false;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (quoted) {
      if (!ReadQuoted(*current, &quoted)) {
        failed_ = true;
        failed_line_ = record.line;
        return false;
      }
      continue;
    }
    if (c == ',') {
      ++pos_;
      // Growing the vector may move its strings, so the old pointer must not be used after
      // field(). Opening the field at once also makes "a," two cells.
      current = &field();
      continue;
    }
    if (c == '\n' || c == '\r') {
      ++pos_;
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      ++line_;
      break;
    }
    // Only a quote at the start of a field opens it; once the field has text, a quote is literal.
    if (c == '"' && current->empty() && !quoted) {
      quoted = true;
      ++pos_;
      continue;
    }
    // Plain characters up to the next special one.
    const size_t stop = text_.find_first_of(",\r\n\"", pos_ + 1);
    // The search starts one past pos_ because the character there may itself be a literal quote,
    // as the second one in ab""c. Each round thus moves forward by at least one character.
    const size_t end = stop == std::string_view::npos ? text_.size() : stop;
    current->append(text_.substr(pos_, end - pos_));
    pos_ = end;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      // A quote inside an unquoted field, or after a closing one: literal.
      current->push_back('"');
      ++pos_;
    }
  }
  record.fields.resize(used);
  return true;
}

bool IsBlank(const CsvRecord& record) {
  return record.fields.size() == 1 && record.fields[0].empty();
}

}  // namespace mavrel::application::import
