/*
 * Pins down what DecodeJson accepts and the exact text of its errors. ReadTxn and ReadCat decode a
 * body into a fresh record and flatten the outcome into one line, either the fields joined by bars
 * or the error message, so success and failure can share one table of expected strings. The tables
 * cover key matching, repeated and null members, integer ranges, cut-off bodies, and the repair of
 * bad UTF-8 and lone surrogate escapes.
 */
#include "interfaces/codec/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/entity/time.hpp"

namespace mavrel::interfaces::codec {
namespace {

using application::dto::CategoryInput;
using application::dto::TransactionInput;

// The decoded record as one readable line, or "error: <message>".
std::string ReadTxn(std::string_view body) {
  TransactionInput in;
  // An error that is set tests true. Its message then stands for the whole result, so fields
  // filled before the fault are not looked at.
  if (auto err = DecodeJson(body, in)) return "error: " + err.Text();
  // `{"amount":7}` reads as `|7|0||0001-01-01T00:00:00Z`: empty type, 7, category 0, empty note,
  // unset time.
  return in.type + "|" + std::to_string(in.amount) + "|" + std::to_string(in.category_id) + "|" +
         in.note + "|" + domain::entity::FormatJson(in.happened_at);
}

std::string ReadCat(std::string_view body) {
  CategoryInput in;
  if (auto err = DecodeJson(body, in)) return "error: " + err.Text();
  // The word keeps a missing parent apart from a parent of 0.
  return in.name + "|" + in.type + "|" + (in.parent_id ? std::to_string(*in.parent_id) : "absent") +
         "|" + std::to_string(in.sort_order) + "|" + in.icon;
}

// What FormatJson gives for a time that was never set, so it ends the expected line of each body
// that sets none.
constexpr std::string_view kZero = "0001-01-01T00:00:00Z";

TEST(DecodeJson, TransactionInput) {
  struct Case {
    std::string body;
    std::string want;
  };
  // A std::string, since a literal and a string_view cannot be joined with `+`.
  const std::string zero(kZero);
  // The largest and smallest int64 values pass, while 9223372036854775808, one above the top, must
  // fail. 12.5 and 1e2 fail too, the latter although its value is the whole number 100. In the
  // last case `}` is the thirteenth byte of `{"colour":1,}`, so the reported offset counts from
  // one.
  const std::vector<Case> cases = {
      {"{}", "|0|0||" + zero},
      {"null", "|0|0||" + zero},
      {R"({"type":"expense","amount":1250,"category_id":3,"note":"午饭","happened_at":"2024-05-01T12:30:00.5+08:00"})",
       "expense|1250|3|午饭|2024-05-01T12:30:00.5+08:00"},
      // Names compared without case, including folds onto ASCII letters.
      {R"({"TYPE":"income","Amount":5,"Category_ID":1,"NOTE":"x","Happened_At":"2024-01-01T00:00:00Z"})",
       "income|5|1|x|2024-01-01T00:00:00Z"},
      // The later duplicate wins; null leaves a field unchanged.
      {R"({"amount":1,"amount":2,"note":"a","note":null,"happened_at":null})", "|2|0|a|" + zero},
      // Only the first value is read.
      {R"({"amount":7} trailing garbage {)", "|7|0||" + zero},
      {R"({"amount":7}{"amount":8})", "|7|0||" + zero},
      {"  \n {\"amount\": -0 } ", "|0|0||" + zero},
      {R"({"amount":9223372036854775807})", "|9223372036854775807|0||" + zero},
      {R"({"amount":-9223372036854775808})", "|-9223372036854775808|0||" + zero},
      // Unknown members fail; values of any depth are skipped over.
      {R"({"colour":"red"})", R"(error: json: unknown field "colour")"},
      {R"({"amount":1,"extra":{"a":[1,{"b":2}]}})", R"(error: json: unknown field "extra")"},
      {"{\"na\\\"me\":1}", R"(error: json: unknown field "na\"me")"},
      // Integers only, within int64.
      {R"({"amount":12.5})",
       "error: json: cannot unmarshal number 12.5 into Go struct field TransactionInput.amount of "
       "type int64"},
      {R"({"amount":1e2})",
       "error: json: cannot unmarshal number 1e2 into Go struct field TransactionInput.amount of "
       "type int64"},
      {R"({"amount":9223372036854775808})",
       "error: json: cannot unmarshal number 9223372036854775808 into Go struct field "
       "TransactionInput.amount "
       "of type int64"},
      {R"({"amount":"12"})",
       "error: json: cannot unmarshal string into Go struct field TransactionInput.amount of type "
       "int64"},
      {R"({"category_id":true})",
       "error: json: cannot unmarshal bool into Go struct field TransactionInput.category_id of "
       "type int64"},
      {R"({"note":5})",
       "error: json: cannot unmarshal number into Go struct field TransactionInput.note of type "
       "string"},
      {R"({"type":["income"]})",
       "error: json: cannot unmarshal array into Go struct field TransactionInput.type of type "
       "string"},
      // The first fault decides.
      {R"({"colour":1,"amount":"x"})", R"(error: json: unknown field "colour")"},
      // The time takes an RFC 3339 string.
      {R"({"happened_at":"2024-05-01"})",
       R"(error: parsing time "2024-05-01": not an RFC 3339 time)"},
      {R"({"happened_at":1714550000})", "error: Time.UnmarshalJson: input is not a JSON string"},
      // The first value must be an object.
      {"[]", "error: json: cannot unmarshal array into Go value of type dto.TransactionInput"},
      {"\"x\"", "error: json: cannot unmarshal string into Go value of type dto.TransactionInput"},
      {"42", "error: json: cannot unmarshal number into Go value of type dto.TransactionInput"},
      // Empty, cut short, or not JSON at all.
      {"", "error: EOF"},
      {" \r\n\t", "error: EOF"},
      {"{", "error: unexpected EOF"},
      {R"({"amount":12)", "error: unexpected EOF"},
      {R"({"note":"abc)", "error: unexpected EOF"},
      // A syntax fault wins over a content fault before it.
      {R"({"colour":1,})", "error: invalid character '}' at offset 13: syntax error"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, ReadTxn(c.body)) << c.body;
}

TEST(DecodeJson, InvalidUTF8ReadsAsReplacement) {
  // The literals are split before `b` because a hex escape takes in as many hex digits as follow
  // it, and `b` is one. The two bad bytes must give two replacement characters, not one for the
  // run.
  EXPECT_EQ(
      "|0|0|a\xEF\xBF\xBD\xEF\xBF\xBD"
      "b|" +
          std::string(kZero),
      ReadTxn("{\"note\":\"a\xff\xfe"
              "b\"}"));
  // Names are repaired as well as values: the byte FF shows up as U+FFFD in the message.
  EXPECT_EQ("error: json: unknown field \"\xEF\xBF\xBD\"", ReadTxn("{\"\xff\":1}"));
}

TEST(DecodeJson, LoneSurrogateEscapeReadsAsReplacement) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string body;
    std::string note;
  };
  const std::vector<Case> cases = {
      {R"({"note":"a\ud800b"})", "a" + fffd + "b"},      {R"({"note":"\udc00"})", fffd},
      {R"({"note":"\uD83D\u0041"})", fffd + "A"},         // a high half before a non-surrogate
      {R"({"note":"\ud83d\ud83d\ude00"})", fffd + "😀"},   // a second high half pairs
      {R"({"note":"\ud83d\ude00\\ud800"})", "😀\\ud800"},  // an escaped backslash, then text
  };
  for (const Case& c : cases) {
    EXPECT_EQ("|0|0|" + c.note + "|" + std::string(kZero), ReadTxn(c.body)) << c.body;
  }
  EXPECT_EQ(R"(error: json: unknown field "x)" + fffd + R"(")", ReadTxn(R"({"x\udfff":1})"));
}

TEST(DecodeJson, CategoryInput) {
  struct Case {
    std::string body;
    std::string want;
  };
  // A null after `"parent_id":4` makes the parent absent again, unlike the plain note above, which
  // keeps its value. The long s is given as its two UTF-8 bytes; `\xBF` ends before `o`, which is
  // no hex digit, so this literal needs no split.
  const std::vector<Case> cases = {
      {"{}", "||absent|0|"},
      {R"({"name":"餐饮","type":"expense","parent_id":4,"sort_order":-3,"icon":"🍜"})",
       "餐饮|expense|4|-3|🍜"},
      {R"({"parent_id":4,"parent_id":null})", "||absent|0|"},
      {R"({"NAME":"x","Sort_Order":2})", "x||absent|2|"},
      {"{\"\xC5\xBFort_order\":5}", "||absent|5|"},  // U+017F long s folds to s
      {R"({"color":"red"})", R"(error: json: unknown field "color")"},
      {R"({"parent_id":"4"})",
       "error: json: cannot unmarshal string into Go struct field CategoryInput.parent_id of type "
       "int64"},
      {R"({"icon":{}})",
       "error: json: cannot unmarshal object into Go struct field CategoryInput.icon of type "
       "string"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, ReadCat(c.body)) << c.body;
}

}  // namespace
}  // namespace mavrel::interfaces::codec
