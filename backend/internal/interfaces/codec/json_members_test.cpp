/*
 * Checks the text that member lists produce, both for the form of each value type and for members
 * that are left out.
 */
#include "interfaces/codec/json_members.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mavrel::interfaces::codec {
namespace {

// The number is spelled int64_t{-3} because a plain int converts equally well to int64_t, double
// and bool, and the call would be ambiguous. `owned` must outlive the write, since its text is
// only viewed.
TEST(JsonMembers, EachValueInItsOwnForm) {
  const std::string owned = "x<y";
  const std::optional<int64_t> none;
  const std::optional<int64_t> some = 5;
  const std::optional<double> share = 0.25;
  std::string out;
  JsonWriter json(out);
  // A text literal stays a text (not true), a bool stays a bool (not 1).
  AppendObject(json, {Member("n", int64_t{-3}), Member("literal", "余额"), Member("owned", owned),
                      Member("flag", false), Member("share", share), Member("null", none),
                      Member("some", some), Member("time", domain::entity::Time{})});
  EXPECT_EQ(R"({"n":-3,"literal":"余额","owned":"x\u003cy","flag":false,"share":0.25,"null":null,)"
            R"("some":5,"time":"0001-01-01T00:00:00Z"})",
            out);
}

// Omitted members stand first and last, where a stray comma would show, and a present 0 must not
// pass for an absent value. The second AppendMembers call continues the same open object.
TEST(JsonMembers, OmittedMembersLeaveNoKey) {
  std::string out;
  JsonWriter json(out);
  json.BeginObject();
  AppendMembers(json, {Member("first", OrOmitted(std::optional<int64_t>())),
                       Member("kept", OrOmitted(std::optional<int64_t>(0))),
                       Member("last", OrOmitted(std::optional<int64_t>()))});
  AppendMembers(json, {Member("after", JsonValue::Null())});
  json.EndObject();
  EXPECT_EQ(R"({"kept":0,"after":null})", out);

  // Emptied so that the comparison below sees only the second object.
  out.clear();
  JsonWriter empty(out);
  AppendObject(empty, {Member("only", OrOmitted(std::optional<int64_t>()))});
  EXPECT_EQ("{}", out);
}

}  // namespace
}  // namespace mavrel::interfaces::codec
