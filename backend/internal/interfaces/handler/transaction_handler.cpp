/*
 * Binds the routes to their methods and answers the transaction, statistics and export endpoints.
 * Query text goes through Query, parseInt64 and parseDate into a TransactionFilter or a Range,
 * which TxnApp or Stats then works with. The list and the statistics refuse a bad date with 400,
 * while the export drops it and goes on. The JSON endpoints build their whole answer before
 * sending it; the export streams its file through callbacks.
 */
#include <fmt/format.h>

#include "application/errors.hpp"
#include "interfaces/handler/common.hpp"
#include "interfaces/handler/query.hpp"
#include "interfaces/handler/server.hpp"

namespace mavrel::interfaces::handler {

using application::dto::TransactionInput;
using domain::repository::TransactionFilter;

namespace {

constexpr std::string_view kBadTxnID = "非法流水ID";
constexpr std::string_view kBadCategoryID = "非法 category_id";
constexpr std::string_view kBadStart = "非法 start 日期";
constexpr std::string_view kBadEnd = "非法 end 日期";

}  // namespace

void Server::Register(httpserver::ServeMux& mux) const {
  using Endpoint = void (Server::*)(httpserver::ResponseWriter&, const httpserver::Request&) const;
  // The handler keeps its own copy of `endpoint`, since the parameter is gone once `route`
  // returns. `this` is kept as a pointer, so the handlers see the record's fields as they are when
  // a request arrives.
  const auto route = [&](const char* pattern, Endpoint endpoint) {
    mux.Handle(pattern,
               [this, endpoint](httpserver::ResponseWriter& w, const httpserver::Request& r) {
                 (this->*endpoint)(w, r);
               });
  };
  route("GET /api/categories", &Server::listCategories);
  route("POST /api/categories", &Server::createCategory);
  route("PUT /api/categories/{id}", &Server::updateCategory);
  route("DELETE /api/categories/{id}", &Server::deleteCategory);
  route("GET /api/transactions", &Server::listTransactions);
  route("POST /api/transactions", &Server::createTransaction);
  route("PUT /api/transactions/{id}", &Server::updateTransaction);
  route("DELETE /api/transactions/{id}", &Server::deleteTransaction);
  route("GET /api/statistics/summary", &Server::summary);
  route("GET /api/statistics/by_category", &Server::byCategory);
  route("GET /api/export/csv", &Server::exportCSV);
  route("GET /api/transactions/{id}", &Server::getTransaction);
}

void Server::listTransactions(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const Query q(r.raw_query);
  TransactionFilter filter;
  // Passed on as given: an unknown type is not refused here.
  filter.Type = q.Get("type");
  // An absent parameter and an empty one both read as empty text, and both leave the filter's
  // field unset.
  if (const std::string text = q.Get("category_id"); !text.empty()) {
    const ParsedInt id = parseInt64(text);
    if (!id.ok()) return writeErr(w, 400, kBadCategoryID);
    filter.CategoryID = id.value;
  }
  if (const std::string text = q.Get("start"); !text.empty()) {
    filter.Start = parseDate(text);
    if (!filter.Start) return writeErr(w, 400, kBadStart);
  }
  if (const std::string text = q.Get("end"); !text.empty()) {
    const auto end = parseDate(text);
    if (!end) return writeErr(w, 400, kBadEnd);
    // parseDate gives midnight, which would cut off the end date itself. Moving the bound to the
    // day's last nanosecond takes in the whole day: 2024-05-31 becomes 23:59:59.999999999 on that
    // date.
    filter.End = endOfDay(*end);
  }
  // Never a fault: not a number is 0, out of range is the nearest end.
  filter.Page = parseInt64(q.Get("page")).value;
  // "abc" or no value gives 0, and 99999999999999999999 gives 9223372036854775807; such values
  // reach List unchanged.
  filter.Size = parseInt64(q.Get("size")).value;

  auto page = TxnApp->List(r.context, filter);
  if (!page) return writeErr(w, 500, page.error().Text());
  writeJSON(w, 200, *page);
}

void Server::getTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = parseID(r);
  if (!id) return writeErr(w, 400, kBadTxnID);
  auto found = TxnApp->Get(r.context, *id);
  // The result has two layers: the outer one fails when the lookup itself failed, and the inner
  // one is empty when the lookup worked but found no entry. Both must be tested before the double
  // dereference below.
  if (!found) return writeErr(w, 500, found.error().Text());
  if (!*found) {
    const domain::Error& missing = application::ErrTxnNotFound();
    // The message is the error's own text followed by the id, so a request for 7 ends in ": 7".
    return writeErr(w, 404, fmt::format("{}: {}", missing.Text(), *id));
  }
  writeJSON(w, 200, **found);
}

void Server::createTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  TransactionInput in;
  if (auto err = readJSON(r, in)) return writeErr(w, 400, std::string(kBadBody) + err.Text());
  auto created = TxnApp->Create(r.context, in);
  if (!created) return writeErr(w, httpErrorToStatus(created.error()), created.error().Text());
  writeJSON(w, 201, *created);
}

void Server::updateTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = parseID(r);
  if (!id) return writeErr(w, 400, kBadTxnID);
  TransactionInput in;
  if (auto err = readJSON(r, in)) return writeErr(w, 400, std::string(kBadBody) + err.Text());
  auto updated = TxnApp->Update(r.context, *id, in);
  if (!updated) return writeErr(w, httpErrorToStatus(updated.error()), updated.error().Text());
  writeJSON(w, 200, *updated);
}

void Server::deleteTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = parseID(r);
  if (!id) return writeErr(w, 400, kBadTxnID);
  if (auto err = TxnApp->Delete(r.context, *id)) {
    // The endpoint's own mapping.
    return writeErr(w, err.Is(application::ErrTxnNotFound()) ? 404 : 500, err.Text());
  }
  w.WriteHeader(204);
}

std::optional<Range> parseRange(httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const Query q(r.raw_query);
  Range range;
  if (const std::string text = q.Get("start"); !text.empty()) {
    range.start = parseDate(text);
    if (!range.start) {
      // The answer is sent here because nullopt cannot tell the caller which bound was bad.
      writeErr(w, 400, kBadStart);
      return std::nullopt;
    }
  }
  const std::string text = q.Get("end");
  // A missing end is no fault: the range goes back with `end` unset and with whatever start was
  // read.
  if (text.empty()) return range;
  const auto end = parseDate(text);
  if (!end) {
    writeErr(w, 400, kBadEnd);
    return std::nullopt;
  }
  range.end = endOfDay(*end);
  return range;
}

void Server::summary(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto range = parseRange(w, r);
  // The 400 has already gone out, so writing here would add a second answer to it.
  if (!range) return;
  auto totals = Stats->Summary(r.context, range->start, range->end);
  if (!totals) return writeErr(w, 500, totals.error().Text());
  writeJSON(w, 200, *totals);
}

void Server::byCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto range = parseRange(w, r);
  if (!range) return;
  auto stats = Stats->ByCategory(r.context, range->start, range->end);
  if (!stats) return writeErr(w, 500, stats.error().Text());
  writeJSON(w, 200, *stats);
}

void Server::exportCSV(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  // Lax: a bad parameter is ignored; page and size are not read.
  const Query q(r.raw_query);
  TransactionFilter filter;
  filter.Type = q.Get("type");
  // Empty text is a syntax fault to parseInt64, so an absent id and a malformed one both leave the
  // filter without a category.
  if (const ParsedInt id = parseInt64(q.Get("category_id")); id.ok()) filter.CategoryID = id.value;
  filter.Start = parseDate(q.Get("start"));
  if (const auto end = parseDate(q.Get("end"))) filter.End = endOfDay(*end);

  // Read before the file is begun, so a failure here can still be answered with a plain 500.
  auto categories = CatRepo->List(r.context);
  if (!categories) return writeErr(w, 500, categories.error().Text());
  infrastructure::csv::CategoryNames names(categories->size());
  for (const auto& c : *categories) names[c.ID] = c.Name;

  // The download headers go out with the first byte of the file, so a
  // failure before it is still an ordinary JSON answer.
  bool started = false;
  // Both callbacks refer to locals and to `w` and `r` by reference, so they may be used only while
  // this call runs.
  const infrastructure::csv::ByteSink sink = [&](std::string_view bytes) {
    if (!started) {
      started = true;
      w.SetHeader("Content-Type", "text/csv; charset=utf-8");
      w.SetHeader("Content-Disposition", "attachment; filename=\"mavrel_export.csv\"");
    }
    // The outcome of the write goes back to the CSV writer, which is the one driving the export.
    return w.Write(bytes);
  };
  // Nothing is read until the writer calls this with its visitor. ForEach then feeds that visitor
  // the entries, so no list of them is built here, however many match.
  const auto entries = [&](const infrastructure::csv::TransactionVisitor& visit) {
    return TxnApp->ForEach(r.context, filter, visit);
  };
  if (auto err = CSV->WriteTransactions(sink, entries, names)) {
    // Once the file has started this cannot change the status; the server
    // ignores it and the peer keeps a truncated file.
    writeErr(w, 500, err.Text());
  }
}

}  // namespace mavrel::interfaces::handler
