#pragma once

#include <string_view>
#include <vector>

#include "application/dto/rule_input.hpp"
#include "base/error.hpp"
#include "domain/entity/rule.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::codec {

// Reads a rule's JSON object: position, field, op, text, type, min_amount,
// max_amount, layout, category_id, account_id, ignore (and id, which is
// read past). A key given records that it was; null clears an optional
// field. An unknown key, a value of the wrong kind or a body that is not
// one object fails with a message naming it.
base::Error DecodeRule(std::string_view body, application::dto::RuleInput& in);

// {id, position, field, op, text, type, min_amount, max_amount, layout,
// category_id, account_id, ignore}, absent optional fields as null.
void AppendJson(JsonWriter& json, const domain::entity::Rule& rule);
void AppendJson(JsonWriter& json, const std::vector<domain::entity::Rule>& rules);

}  // namespace mavrel::interfaces::codec
