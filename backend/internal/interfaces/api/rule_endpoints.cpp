#include "interfaces/api/rule_endpoints.hpp"

#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/query.hpp"
#include "interfaces/codec/rule_json.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadRuleId = "非法规则ID";

// A rule or the list as one JSON answer: built here, the rules' writers
// being their codec's own.
template <class T>
std::string RuleBody(const T& value) {
  std::string body;
  codec::JsonWriter json(body);
  codec::AppendJson(json, value);
  return body + '\n';
}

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

}  // namespace

void RuleEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/rules", *this, &RuleEndpoints::List);
  Route(mux, "POST /api/rules", *this, &RuleEndpoints::Create);
  Route(mux, "PUT /api/rules/{id}", *this, &RuleEndpoints::Update);
  Route(mux, "DELETE /api/rules/{id}", *this, &RuleEndpoints::Delete);
  Route(mux, "POST /api/rules/{id}/apply", *this, &RuleEndpoints::Apply);
}

void RuleEndpoints::List(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  auto book = rules_.List(r.context);
  if (!book) return WriteErrorBody(w, StatusForRuleError(book.error()), book.error().Text());
  WriteJsonText(w, 200, RuleBody(book->rules));
}

void RuleEndpoints::Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  application::dto::RuleInput in;
  if (auto err = codec::DecodeRule(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto created = rules_.Create(r.context, in);
  if (!created)
    return WriteErrorBody(w, StatusForRuleError(created.error()), created.error().Text());
  WriteJsonText(w, 201, RuleBody(*created));
}

void RuleEndpoints::Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadRuleId);
  application::dto::RuleInput in;
  if (auto err = codec::DecodeRule(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto updated = rules_.Update(r.context, *id, in);
  if (!updated)
    return WriteErrorBody(w, StatusForRuleError(updated.error()), updated.error().Text());
  WriteJsonText(w, 200, RuleBody(*updated));
}

void RuleEndpoints::Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadRuleId);
  if (auto err = rules_.Delete(r.context, *id))
    return WriteErrorBody(w, StatusForRuleError(err), err.Text());
  w.WriteHeader(204);
}

void RuleEndpoints::Apply(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadRuleId);
  const codec::Query q(r.raw_query);
  const std::string confirm = q.Get("confirm");
  if (!confirm.empty() && confirm != "1" && confirm != "0") {
    return WriteErrorBody(w, 400, "非法 confirm 参数");
  }
  const auto filter = ParseFilter(w, q, clock_);
  if (!filter) return;
  auto out = apply_.Apply(r.context, *id, filter->start, filter->end, confirm == "1");
  if (!out) return WriteErrorBody(w, StatusForRuleError(out.error()), out.error().Text());
  WriteJsonText(w, 200, ApplyBody(*out));
}

}  // namespace mavrel::interfaces::api
