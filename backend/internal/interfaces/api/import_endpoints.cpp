#include "interfaces/api/import_endpoints.hpp"

#include <fmt/format.h>

#include <map>
#include <set>
#include <string>

#include "interfaces/api/file_bodies.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/import_answers.hpp"
#include "interfaces/codec/query.hpp"
#include "interfaces/codec/utf8.hpp"

namespace mavrel::interfaces::api {
namespace {

// The import routes take whole files as their bodies.
constexpr size_t kImportBodyBytes = 64 * 1024 * 1024;

// A preview of a file of many unreadable rows answers megabytes: written in
// slices as the answer is built, so that the server never holds it whole.
constexpr size_t kAnswerSlice = 256 * 1024;

// The preview's JSON answer.
void WritePlanJson(httpserver::ResponseWriter& w, const application::ImportPlan& plan) {
  WriteJsonInSlices(w, kAnswerSlice, [&](codec::JsonWriter& json, const auto& spill) {
    codec::AppendJson(json, plan, spill);
  });
}

// The page decodes a file (UTF-8 or GB18030) before sending it; other bytes
// would be stored as they are and show up garbled.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const codec::Rune r = codec::DecodeRune(text.substr(i));
    if (r.value == codec::kRuneError && r.size == 1) return false;
    i += r.size;
  }
  return true;
}

constexpr std::string_view kNotUtf8 = "文件须为 UTF-8 编码的文本";

// Reads a 1-or-0 choice; absent or empty keeps the default.
bool ReadFlag(const codec::Query& q, std::string_view name, bool* value) {
  const std::string text = q.Get(name);
  if (text.empty()) return true;
  if (text != "1" && text != "0") return false;
  *value = text == "1";
  return true;
}

constexpr std::string_view kBadColumns = "请先为每列选择含义：至少一列时间和一列金额";

// The mapping parameters: map=<name in the file>:<category id> for rows of
// either type, map_income= and map_expense= for rows of one type; the name
// may itself hold colons. On a bad one it has answered 400.
bool ReadMappings(httpserver::ResponseWriter& w, const codec::Query& q,
                  std::vector<application::CategoryMapping>* map) {
  using domain::entity::EntryType;
  constexpr std::pair<std::string_view, std::optional<EntryType>> kParams[] = {
      {"map", std::nullopt},
      {"map_income", EntryType::kIncome},
      {"map_expense", EntryType::kExpense}};
  for (const auto& [param, type] : kParams) {
    for (const std::string& pair : q.GetAll(param)) {
      const size_t colon = pair.rfind(':');
      const ParsedInt id =
          colon == std::string::npos ? ParsedInt{} : ParseDecimalParam(pair.substr(colon + 1));
      if (!id.ok()) {
        WriteErrorBody(w, 400, fmt::format("非法 {} 参数: {}", param, pair));
        return false;
      }
      map->push_back({pair.substr(0, colon), id.value, type});
    }
  }
  return true;
}

// A list of line numbers "3,7,12" into `lines`; false on anything else.
bool ReadLines(const codec::Query& q, std::string_view name, std::set<int64_t>* lines) {
  const std::string text = q.Get(name);
  for (size_t begin = 0; begin < text.size();) {
    size_t comma = text.find(',', begin);
    if (comma == std::string::npos) comma = text.size();
    const ParsedInt line = ParseDecimalParam(std::string_view(text).substr(begin, comma - begin));
    if (!line.ok() || line.value <= 0) return false;
    lines->insert(line.value);
    begin = comma + 1;
  }
  return true;
}

// Each line_category=<line>:<category id> into `chosen`; on a bad one it
// has answered 400.
bool ReadLineCategories(httpserver::ResponseWriter& w, const codec::Query& q,
                        std::map<int64_t, int64_t>* chosen) {
  for (const std::string& pair : q.GetAll("line_category")) {
    const size_t colon = pair.find(':');
    const ParsedInt line =
        colon == std::string::npos ? ParsedInt{} : ParseDecimalParam(pair.substr(0, colon));
    const ParsedInt id =
        colon == std::string::npos ? ParsedInt{} : ParseDecimalParam(pair.substr(colon + 1));
    if (!line.ok() || !id.ok() || line.value <= 0) {
      WriteErrorBody(w, 400, fmt::format("非法 line_category 参数: {}", pair));
      return false;
    }
    (*chosen)[line.value] = id.value;
  }
  return true;
}

// Each account_map=<payment text>:<account id> into `accounts`; the text
// may itself hold colons. On a bad one it has answered 400.
bool ReadAccountMap(httpserver::ResponseWriter& w, const codec::Query& q,
                    application::AccountMap* accounts) {
  for (const std::string& pair : q.GetAll("account_map")) {
    const size_t colon = pair.rfind(':');
    const ParsedInt id =
        colon == std::string::npos ? ParsedInt{} : ParseDecimalParam(pair.substr(colon + 1));
    if (!id.ok() || colon == 0) {
      WriteErrorBody(w, 400, fmt::format("非法 account_map 参数: {}", pair));
      return false;
    }
    (*accounts)[pair.substr(0, colon)] = id.value;
  }
  return true;
}

// The person's choices from the query; on a bad one it has answered 400.
std::optional<application::ImportChoices> ReadChoices(httpserver::ResponseWriter& w,
                                                      const httpserver::Request& r) {
  const codec::Query q(r.raw_query);
  application::ImportChoices choices;
  if (!ReadFlag(q, "create_categories", &choices.create_categories)) {
    WriteErrorBody(w, 400, "非法 create_categories 参数");
    return std::nullopt;
  }
  if (!ReadFlag(q, "skip_duplicates", &choices.skip_duplicates)) {
    WriteErrorBody(w, 400, "非法 skip_duplicates 参数");
    return std::nullopt;
  }
  if (!ReadMappings(w, q, &choices.map)) return std::nullopt;
  if (const std::string version = q.Get("rules_version"); !version.empty()) {
    const ParsedInt v = ParseDecimalParam(version);
    if (!v.ok()) {
      WriteErrorBody(w, 400, "非法 rules_version 参数");
      return std::nullopt;
    }
    choices.rules_version = v.value;
  }
  for (const auto& [name, lines] :
       {std::pair{"keep_rows", &choices.keep_rows}, std::pair{"skip_rows", &choices.skip_rows}}) {
    if (!ReadLines(q, name, lines)) {
      WriteErrorBody(w, 400, fmt::format("非法 {} 参数", name));
      return std::nullopt;
    }
  }
  if (!ReadLineCategories(w, q, &choices.line_categories)) return std::nullopt;
  if (!ReadAccountMap(w, q, &choices.accounts)) return std::nullopt;
  if (const std::string columns = q.Get("columns"); !columns.empty()) {
    auto roles = application::import::ParseColumnRoles(columns);
    if (!roles) {
      WriteErrorBody(w, 400, kBadColumns);
      return std::nullopt;
    }
    choices.columns = std::move(*roles);
  }
  return choices;
}

struct ImportUses {
  const application::ImportAccountsApp& imports;
};

void PreviewImport(const ImportUses& u, httpserver::ResponseWriter& w,
                   const httpserver::Request& r) {
  const auto choices = ReadChoices(w, r);
  if (!choices) return;
  if (!IsUtf8(r.body)) return WriteErrorBody(w, 400, kNotUtf8);
  auto plan = u.imports.Preview(r.context, r.body, *choices);
  if (!plan) return WriteErrorBody(w, StatusForImportError(plan.error()), plan.error().Text());
  WritePlanJson(w, *plan);
}

void Import(const ImportUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto choices = ReadChoices(w, r);
  if (!choices) return;
  if (!IsUtf8(r.body)) return WriteErrorBody(w, 400, kNotUtf8);
  auto outcome = u.imports.Import(r.context, r.body, *choices);
  if (!outcome)
    return WriteErrorBody(w, StatusForImportError(outcome.error()), outcome.error().Text());
  WriteJson(w, 200, *outcome);
}

}  // namespace

ImportEndpoints::ImportEndpoints(const application::ImportAccountsApp& imports) {
  const ImportUses uses{imports};
  Add("POST /api/import/preview", uses, PreviewImport);
  Add("POST /api/import", uses, Import);
}

void ImportEndpoints::AllowFileBodies(httpserver::HttpServer& server) {
  api::AllowFileBodies(server, {"/api/import", "/api/import/preview"}, kImportBodyBytes,
                       "文件过大：导入的文件不能超过 64 MiB");
}

}  // namespace mavrel::interfaces::api
