/*
 * Checks the batch reader from the outside: Read decodes a body and flattens the outcome, good or
 * bad, into one line of text, and a single table pairs bodies with the lines expected. Because the
 * fault texts are compared in full, a change of wording in the reader fails here as well.
 */
#include "interfaces/codec/json_batch_reader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mavrel::interfaces::codec {
namespace {

// The decoded body as one readable line, or "error: <message>".
std::string Read(std::string_view body) {
  BatchBody in;
  if (auto err = DecodeJson(body, in)) return "error: " + err.Text();
  std::vector<std::string> filter;
  if (in.filter) {
    for (const auto& [name, value] : *in.filter) filter.push_back(name + "=" + value);
  }
  // The doubled braces are fmt's escapes for literal ones, so a filter prints as
  // {type=income&q=x}. An empty list prints as [] and an empty filter as {}, which keeps both
  // distinct from "absent".
  return fmt::format("ids={} filter={} action={} category={}",
                     in.ids ? fmt::format("[{}]", fmt::join(*in.ids, ",")) : "absent",
                     in.filter ? fmt::format("{{{}}}", fmt::join(filter, "&")) : "absent",
                     in.action, in.category_id ? std::to_string(*in.category_id) : "absent");
}

TEST(DecodeBatchJson, ReadsTheMembersAndRefusesWhatDoesNotFit) {
  struct Case {
    std::string body;
    std::string want;
  };
  // Offsets in the expected texts count bytes from 1: in {"ids":[1,}] the stray brace is the 11th
  // byte. The last body opens 65 arrays where 64 levels are allowed, so the fault falls on the
  // 65th bracket. The 1.5 and 18446744073709551615 bodies cover the two ways a number can fail to
  // be an int64: a fraction, and a value beyond the range.
  const std::vector<Case> cases = {
      {R"({"ids":[3,1,3],"action":"set_category","category_id":7})",
       "ids=[3,1,3] filter=absent action=set_category category=7"},
      {R"({"filter":{"type":"income","q":"午饭","Start":"2024-01-01"},"action":"delete"})",
       "ids=absent filter={type=income&q=午饭&start=2024-01-01} action=delete category=absent"},
      // Names without case; null leaves a member absent; only the first value is read.
      {R"({"IDS":[],"Filter":null,"category_id":null} {)",
       "ids=[] filter=absent action= category=absent"},
      {"null", "ids=absent filter=absent action= category=absent"},
      {"", "error: EOF"},
      {R"({"ids":[1,)", "error: unexpected EOF"},
      {R"({"ids":[1,}])", "error: invalid character '}' at offset 11: syntax error"},
      {"[1,2]", "error: json: cannot unmarshal array into Go value of type dto.TransactionBatch"},
      {R"({"colour":1})", R"(error: json: unknown field "colour")"},
      {R"({"filter":{"page":"2"}})", R"(error: json: unknown field "page")"},
      {R"({"ids":"1,2"})",
       "error: json: cannot unmarshal string into Go struct field TransactionBatch.ids of type "
       "[]int64"},
      {R"({"ids":[1.5]})",
       "error: json: cannot unmarshal number into Go struct field TransactionBatch.ids of type "
       "int64"},
      {R"({"ids":[18446744073709551615]})",
       "error: json: cannot unmarshal number into Go struct field TransactionBatch.ids of type "
       "int64"},
      {R"({"filter":{"min_amount":100}})",
       "error: json: cannot unmarshal number into Go struct field TransactionBatch.filter of type "
       "string"},
      {R"({"category_id":"7"})",
       "error: json: cannot unmarshal string into Go struct field TransactionBatch.category_id "
       "of type int64"},
      {R"({"action":1})",
       "error: json: cannot unmarshal number into Go struct field TransactionBatch.action of type "
       "string"},
      {std::string(65, '[') + std::string(65, ']'),
       "error: invalid character '[' at offset 65: exceeded max depth"},
  };
  // The body is printed with a failure, since the cases have no names, and EXPECT lets the
  // remaining ones run.
  for (const Case& c : cases) EXPECT_EQ(c.want, Read(c.body)) << c.body;
}

}  // namespace
}  // namespace mavrel::interfaces::codec
