/*
 * Serves the rules' list, their create, update and delete, and the applying of one rule to the
 * entries of a date range. The record routes come from the shared RecordRoutes helper, while
 * listing and applying have handlers here. Those pass the request to a use case and turn its error
 * into a status through StatusForRuleError, or write its result as JSON.
 */
#include "interfaces/api/rule_endpoints.hpp"

#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/record_routes.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/query.hpp"
#include "interfaces/codec/rule_json.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadRuleId = "非法规则ID";

// Copied into each handler that Add wraps; the copy holds references, so the use cases and the
// clock must outlive the routes.
struct RuleUses {
  const application::RuleApp& rules;
  const application::RuleApplyApp& apply;
  const domain::Clock& clock;
};

// Each entry carries its present category from the transaction and, as new_category_id, the one
// from the rule change, so a caller can show both side by side.
std::string ApplyBody(const application::RuleApplyOutcome& out) {
  std::string body;
  codec::JsonWriter json(body);
  json.BeginObject();
  json.Key("rule_id");
  json.Int(out.rule_id);
  json.Key("count");
  json.Int(out.count);
  json.Key("written");
  json.Bool(out.written);
  json.Key("entries");
  json.BeginArray();
  for (const application::RuleChange& c : out.entries) {
    json.BeginObject();
    json.Key("id");
    json.Int(c.txn.id);
    json.Key("type");
    json.String(c.txn.type);
    json.Key("amount");
    json.Int(c.txn.amount);
    json.Key("note");
    json.String(c.txn.note);
    json.Key("happened_at");
    json.Time(c.txn.happened_at);
    json.Key("category_id");
    json.Int(c.txn.category_id);
    json.Key("new_category_id");
    json.Int(c.category_id);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return body + '\n';
}

// The rules in their order, as an array.
void ListRules(const RuleUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  // The use case returns a whole book, of which only the rules are sent.
  auto book = u.rules.List(r.context);
  if (!book) return WriteErrorBody(w, StatusForRuleError(book.error()), book.error().Text());
  WriteJson(w, 200, book->rules);
}

// ?start&end (dates, as the listing reads them) and confirm=1 to write;
// answers {rule_id, count, written, entries: [{id, type, amount, note,
// happened_at, category_id, new_category_id}]}.
void Apply(const RuleUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadRuleId);
  if (!id) return;
  const codec::Query q(r.raw_query);
  const std::string confirm = q.Get("confirm");
  // Missing, empty and 0 all mean no confirmation. Anything else but 1, such as "true", is
  // refused, so a mistyped value is not quietly taken for a preview.
  if (!confirm.empty() && confirm != "1" && confirm != "0") {
    return WriteErrorBody(w, 400, "非法 confirm 参数");
  }
  // ParseFilter has already answered when it yields nothing. Of the filter only start and end are
  // used below; its other conditions do not narrow what the rule is applied to.
  const auto filter = ParseFilter(w, q, u.clock);
  if (!filter) return;
  auto out = u.apply.Apply(r.context, *id, filter->start, filter->end, confirm == "1");
  if (!out) return WriteErrorBody(w, StatusForRuleError(out.error()), out.error().Text());
  WriteJsonText(w, 200, ApplyBody(*out));
}

}  // namespace

RuleEndpoints::RuleEndpoints(const application::RuleApp& rules,
                             const application::RuleApplyApp& apply, const domain::Clock& clock) {
  const RuleUses uses{rules, apply, clock};
  const RecordRoutes<application::RuleApp, application::dto::RuleInput> records{
      .app = rules,
      .bad_id = kBadRuleId,
      .status_for = StatusForRuleError,
      .decode = codec::DecodeRule};
  Add("GET /api/rules", uses, ListRules);
  Add("POST /api/rules", records.Create());
  Add("PUT /api/rules/{id}", records.Update());
  Add("DELETE /api/rules/{id}", records.Delete());
  Add("POST /api/rules/{id}/apply", uses, Apply);
}

}  // namespace mavrel::interfaces::api
