#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mavrel::interfaces::codec {

// The parameters of a form-encoded query ("+" is a blank). A pair whose
// name or value holds a bad percent escape, or that holds a semicolon, is
// dropped; the others stay. A percent escape may stand for any byte, NUL
// included.
class Query {
 public:
  explicit Query(std::string_view raw_query);
  // Parameters that arrived already decoded (in a JSON body), none of them
  // malformed.
  static Query FromPairs(std::vector<std::pair<std::string, std::string>> params);

  // The first value of `name`; empty when the parameter is absent.
  std::string Get(std::string_view name) const;
  // Every value of `name`, in query order.
  std::vector<std::string> GetAll(std::string_view name) const;
  // Whether a pair named `name` was dropped for its value: a bad percent
  // escape ("%", "%zz") or a semicolon.
  bool Malformed(std::string_view name) const;

 private:
  Query() = default;

  std::vector<std::pair<std::string, std::string>> params_;
  std::vector<std::string> malformed_;
};

}  // namespace mavrel::interfaces::codec
