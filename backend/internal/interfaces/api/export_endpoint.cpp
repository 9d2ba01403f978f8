#include "interfaces/api/export_endpoint.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {
namespace {

// The name older clients know; browsers that read filename* take the one
// that names the range.
constexpr std::string_view kAsciiName = "mavrel_export.csv";

// YYYYMMDD of the day the bound falls on, as its own offset reads it;
// empty without a bound.
std::string Day(const std::optional<domain::entity::Time>& bound) {
  if (!bound) return "";
  const base::CivilTime day = domain::entity::ToCivil(*bound);
  return fmt::format("{:04}{:02}{:02}", day.year, day.month, day.day);
}

// The text as RFC 5987 writes a parameter value: the bytes outside its
// attr-char set as %XX.
std::string PercentEncoded(std::string_view text) {
  constexpr std::string_view kAsIs = "!#$&+-.^_`|~";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= 'a' && byte <= 'z') || kAsIs.find(c) != std::string_view::npos;
    out += plain ? std::string(1, c) : fmt::format("%{:02X}", byte);
  }
  return out;
}

// attachment; filename="mavrel_export.csv"; filename*=UTF-8''<name>, the name
// "mavrel-流水-<start>-<end>.csv" with the filter's days ("全部" for
// neither).
std::string ContentDisposition(const domain::repository::TransactionFilter& filter) {
  const std::string range = filter.start || filter.end
                                ? fmt::format("{}-{}", Day(filter.start), Day(filter.end))
                                : "全部";
  return fmt::format("attachment; filename=\"{}\"; filename*=UTF-8''{}", kAsciiName,
                     PercentEncoded(fmt::format("mavrel-流水-{}.csv", range)));
}

struct ExportUses {
  const application::ExportApp& csv_export;
  const domain::Clock& clock;
};

void ExportCsv(const ExportUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  // A link starts the download: a bad parameter leaves its condition out.
  const auto filter = ParseFilter(w, r, u.clock, FilterRules::kLenient);
  if (!filter) return;

  // The download headers go out with the first byte of the file, so a
  // failure before it is still an ordinary JSON answer.
  bool started = false;
  const application::ByteSink sink = [&](std::string_view bytes) {
    if (!started) {
      started = true;
      w.SetHeader("Content-Type", "text/csv; charset=utf-8");
      w.SetHeader("Content-Disposition", ContentDisposition(*filter));
    }
    return w.Write(bytes);
  };
  if (auto err = u.csv_export.WriteCsv(r.context, *filter, sink)) {
    // Once the file has started this cannot change the status; the server
    // ignores it and the peer keeps a truncated file.
    WriteErrorBody(w, 500, err.Text());
  }
}

}  // namespace

ExportEndpoint::ExportEndpoint(const application::ExportApp& csv_export,
                               const domain::Clock& clock) {
  Add("GET /api/export/csv", ExportUses{csv_export, clock}, ExportCsv);
}

}  // namespace mavrel::interfaces::api
