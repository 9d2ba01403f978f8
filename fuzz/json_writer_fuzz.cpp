// The JSON writer: whatever texts and numbers it is given, its output parses
// back to the same values (each byte of a broken UTF-8 sequence as U+FFFD).
#include <fuzzer/FuzzedDataProvider.h>

#include <boost/json.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/codec/json_writer.hpp"
#include "interfaces/codec/utf8.hpp"

namespace codec = mavrel::interfaces::codec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::string> texts;
  std::vector<int64_t> numbers;
  std::string out;
  codec::JsonWriter json(out);
  json.BeginArray();
  while (in.remaining_bytes() > 0) {
    if (in.ConsumeBool()) {
      numbers.push_back(in.ConsumeIntegral<int64_t>());
      json.BeginObject();
      json.Key("n");
      json.Int(numbers.back());
      json.EndObject();
    } else {
      texts.push_back(in.ConsumeRandomLengthString(256));
      json.String(texts.back());
    }
  }
  json.EndArray();

  boost::json::error_code ec;
  const boost::json::value parsed = boost::json::parse(out, ec);
  if (ec || !parsed.is_array()) __builtin_trap();
  size_t t = 0;
  size_t n = 0;
  for (const boost::json::value& v : parsed.as_array()) {
    if (v.is_string()) {
      const boost::json::string& s = v.as_string();
      if (t >= texts.size() || std::string_view(s.data(), s.size()) != codec::ToValidUtf8(texts[t]))
        __builtin_trap();
      ++t;
    } else {
      if (n >= numbers.size() || !v.is_object() ||
          v.as_object().at("n").to_number<int64_t>() != numbers[n])
        __builtin_trap();
      ++n;
    }
  }
  if (t != texts.size() || n != numbers.size()) __builtin_trap();
  // Nothing that could end a script element or start markup in a page.
  if (out.find_first_of("<>&") != std::string::npos) __builtin_trap();
  return 0;
}
