#include "interfaces/api/recurring_endpoints.hpp"

#include <optional>
#include <string>

#include "application/errors.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/record_routes.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"
#include "interfaces/codec/recurring_answers.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadRecurringId = "非法周期记账ID";
constexpr std::string_view kBadDate = "日期必须为 YYYY-MM-DD 格式的有效日期";
constexpr int64_t kDefaultDays = 30;
// The dates of 400 days of daily rules make most of a megabyte: written in
// slices as the answer is built, small enough for the allocator to reuse
// the same memory for each rather than map fresh pages for one large body.
constexpr size_t kRecurringAnswerSlice = 32 * 1024;

struct RecurringUses {
  const application::RecurringApp& recurring;
};

// The rule id and date of a pending date's path; nullopt after answering 400.
std::optional<std::pair<int64_t, domain::entity::CalendarDate>> ParseDatePath(
    httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadRecurringId);
  if (!id) return std::nullopt;
  const auto date = domain::entity::ParseCalendarDate(r.PathValue("date"));
  if (!date) {
    WriteErrorBody(w, 400, kBadDate);
    return std::nullopt;
  }
  return std::make_pair(*id, *date);
}

void Pending(const RecurringUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  Answer(w, 200, u.recurring.Pending(r.context), StatusForRecurringError);
}

// ?days=N, 1..400, 30 when left out.
void Upcoming(const RecurringUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const codec::Query q(r.raw_query);
  int64_t days = kDefaultDays;
  if (!q.GetAll("days").empty()) {
    const ParsedInt parsed = ParseDecimalParam(q.Get("days"));
    // Not a number is refused like a number out of range.
    days = parsed.ok() ? parsed.value : 0;
  }
  auto upcoming = u.recurring.Upcoming(r.context, days);
  if (!upcoming)
    return WriteErrorBody(w, StatusForRecurringError(upcoming.error()), upcoming.error().Text());
  WriteJsonInSlices(w, kRecurringAnswerSlice, [&](codec::JsonWriter& json, const auto& spill) {
    codec::AppendJson(json, *upcoming, spill);
  });
}

// Optional body {"amount": fen}; 201 with the entry written.
void Confirm(const RecurringUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto path = ParseDatePath(w, r);
  if (!path) return;
  application::dto::ConfirmInput in;
  // An empty body confirms at the rule's amount.
  const bool empty = r.body.find_first_not_of(" \t\r\n") == std::string::npos;
  if (!empty && !ReadBody(w, r, in, codec::DecodeJson)) return;
  Answer(w, 201, u.recurring.Confirm(r.context, path->first, path->second, in.amount),
         StatusForRecurringError);
}

// 204.
void Skip(const RecurringUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto path = ParseDatePath(w, r);
  if (!path) return;
  AnswerDone(w, u.recurring.Skip(r.context, path->first, path->second), StatusForRecurringError);
}

}  // namespace

// Create answers 201 and Update 200, with the rule and "written", the
// entries its catch-up wrote.
RecurringEndpoints::RecurringEndpoints(const application::RecurringApp& recurring) {
  const RecurringUses uses{recurring};
  const RecordRoutes<application::RecurringApp, application::dto::RecurringInput> records{
      .app = recurring, .bad_id = kBadRecurringId, .status_for = StatusForRecurringError};
  Add("GET /api/recurring", records.List());
  Add("POST /api/recurring", records.Create());
  Add("GET /api/recurring/pending", uses, Pending);
  Add("GET /api/recurring/upcoming", uses, Upcoming);
  Add("PUT /api/recurring/{id}", records.Update());
  Add("DELETE /api/recurring/{id}", records.Delete());
  Add("POST /api/recurring/pending/{id}/{date}/confirm", uses, Confirm);
  Add("POST /api/recurring/pending/{id}/{date}/skip", uses, Skip);
}

}  // namespace mavrel::interfaces::api
