#include "interfaces/api/recurring_endpoints.hpp"

#include <optional>
#include <string>

#include "application/errors.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"
#include "interfaces/codec/recurring_answers.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadRuleId = "非法周期记账ID";
constexpr std::string_view kBadDate = "日期必须为 YYYY-MM-DD 格式的有效日期";
constexpr int64_t kDefaultDays = 30;
// The dates of 400 days of daily rules make most of a megabyte: written in
// slices as the answer is built, small enough for the allocator to reuse
// the same memory for each rather than map fresh pages for one large body.
constexpr size_t kAnswerSlice = 32 * 1024;

// `value` as one JSON answer; the recurring answers have writers of their own.
template <class T>
void Send(httpserver::ResponseWriter& w, int status, const T& value) {
  std::string body;
  codec::JsonWriter json(body);
  codec::AppendJson(json, value);
  body += '\n';
  WriteJsonText(w, status, body);
}

void SendError(httpserver::ResponseWriter& w, const base::Error& err) {
  WriteErrorBody(w, StatusForRecurringError(err), err.Text());
}

// The rule id and date of a pending date's path; nullopt after answering 400.
std::optional<std::pair<int64_t, domain::entity::CalendarDate>> ParseDatePath(
    httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto id = ParsePathId(r);
  if (!id) {
    WriteErrorBody(w, 400, kBadRuleId);
    return std::nullopt;
  }
  const auto date = domain::entity::ParseCalendarDate(r.PathValue("date"));
  if (!date) {
    WriteErrorBody(w, 400, kBadDate);
    return std::nullopt;
  }
  return std::make_pair(*id, *date);
}

}  // namespace

void RecurringEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/recurring", *this, &RecurringEndpoints::List);
  Route(mux, "POST /api/recurring", *this, &RecurringEndpoints::Create);
  Route(mux, "GET /api/recurring/pending", *this, &RecurringEndpoints::Pending);
  Route(mux, "GET /api/recurring/upcoming", *this, &RecurringEndpoints::Upcoming);
  Route(mux, "PUT /api/recurring/{id}", *this, &RecurringEndpoints::Update);
  Route(mux, "DELETE /api/recurring/{id}", *this, &RecurringEndpoints::Delete);
  Route(mux, "POST /api/recurring/pending/{id}/{date}/confirm", *this,
        &RecurringEndpoints::Confirm);
  Route(mux, "POST /api/recurring/pending/{id}/{date}/skip", *this, &RecurringEndpoints::Skip);
}

void RecurringEndpoints::List(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  auto rules = recurring_.List(r.context);
  if (!rules) return SendError(w, rules.error());
  Send(w, 200, *rules);
}

void RecurringEndpoints::Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  application::dto::RecurringInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto saved = recurring_.Create(r.context, in);
  if (!saved) return SendError(w, saved.error());
  Send(w, 201, *saved);
}

void RecurringEndpoints::Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadRuleId);
  application::dto::RecurringInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto saved = recurring_.Update(r.context, *id, in);
  if (!saved) return SendError(w, saved.error());
  Send(w, 200, *saved);
}

void RecurringEndpoints::Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadRuleId);
  if (auto err = recurring_.Delete(r.context, *id)) return SendError(w, err);
  w.WriteHeader(204);
}

void RecurringEndpoints::Pending(httpserver::ResponseWriter& w,
                                 const httpserver::Request& r) const {
  auto pending = recurring_.Pending(r.context);
  if (!pending) return SendError(w, pending.error());
  Send(w, 200, *pending);
}

void RecurringEndpoints::Upcoming(httpserver::ResponseWriter& w,
                                  const httpserver::Request& r) const {
  const codec::Query q(r.raw_query);
  int64_t days = kDefaultDays;
  if (!q.GetAll("days").empty()) {
    const ParsedInt parsed = ParseDecimalParam(q.Get("days"));
    // Not a number is refused like a number out of range.
    days = parsed.ok() ? parsed.value : 0;
  }
  auto upcoming = recurring_.Upcoming(r.context, days);
  if (!upcoming) return SendError(w, upcoming.error());
  WriteJsonInSlices(w, kAnswerSlice, [&](codec::JsonWriter& json, const auto& spill) {
    codec::AppendJson(json, *upcoming, spill);
  });
}

void RecurringEndpoints::Confirm(httpserver::ResponseWriter& w,
                                 const httpserver::Request& r) const {
  const auto path = ParseDatePath(w, r);
  if (!path) return;
  application::dto::ConfirmInput in;
  // An empty body confirms at the rule's amount.
  if (r.body.find_first_not_of(" \t\r\n") != std::string::npos) {
    if (auto err = codec::DecodeJson(r.body, in))
      return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  }
  auto entry = recurring_.Confirm(r.context, path->first, path->second, in.amount);
  if (!entry) return SendError(w, entry.error());
  WriteJson(w, 201, *entry);
}

void RecurringEndpoints::Skip(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto path = ParseDatePath(w, r);
  if (!path) return;
  if (auto err = recurring_.Skip(r.context, path->first, path->second)) return SendError(w, err);
  w.WriteHeader(204);
}

}  // namespace mavrel::interfaces::api
