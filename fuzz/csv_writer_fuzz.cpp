// The CSV writer: any seven text fields per record, written and read back
// with RFC 4180's rules, give the same records; the formula escape of text
// cells reads back exactly.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "application/csv_formula.hpp"
#include "application/csv_writer.hpp"

namespace app = mavrel::application;

namespace {

using Record = std::array<std::string, 7>;

// Reads RFC 4180 records (LF ends a record; quoted fields may hold
// anything, "" being one quote). False on text the writer should never make.
bool ReadCsv(const std::string& text, std::vector<Record>* out) {
  size_t i = 0;
  while (i < text.size()) {
    Record record;
    for (size_t f = 0; f < record.size(); ++f) {
      std::string& field = record[f];
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) return false;
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n') {
          if (text[i] == '"' || text[i] == '\r') return false;  // must have been quoted
          field += text[i++];
        }
      }
      const char want = f + 1 < record.size() ? ',' : '\n';
      if (i >= text.size() || text[i] != want) return false;
      ++i;
    }
    out->push_back(std::move(record));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<Record> written;
  while (in.remaining_bytes() > 0 && written.size() < 64) {
    Record r;
    for (std::string& field : r) field = in.ConsumeRandomLengthString(48);
    written.push_back(std::move(r));
  }
  std::string text;
  const app::ByteSink sink = [&text](std::string_view bytes) -> mavrel::base::Error {
    text.append(bytes);
    return {};
  };
  {
    app::Writer writer(sink);
    for (const Record& r : written) {
      if (writer.WriteRecord({r[0], r[1], r[2], r[3], r[4], r[5], r[6]})) __builtin_trap();
    }
    if (writer.Flush()) __builtin_trap();
  }
  std::vector<Record> read;
  if (!ReadCsv(text, &read) || read != written) __builtin_trap();

  for (const Record& r : written) {
    for (const std::string& field : r) {
      const std::string cell = app::EscapeFormula(field);
      if (app::UnescapeFormula(cell) != field) __builtin_trap();
      if (!cell.empty() &&
          std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        __builtin_trap();
    }
  }
  return 0;
}
