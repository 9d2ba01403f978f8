#pragma once

#include <functional>
#include <string>

#include "application/change_watch.hpp"
#include "base/error.hpp"
#include "domain/repository/transaction_filter.hpp"
#include "interfaces/api/kept_answers.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::api {

// The answers the read endpoints keep (the categories, the listing, the
// summary and the per-category totals), shared by them: one store, one
// reading of the change counts. Safe for concurrent use; the watch must
// outlive it.
class KeptReads {
 public:
  explicit KeptReads(const application::ChangeWatch& changes) : changes_(changes) {}

  KeptReads(const KeptReads&) = delete;
  KeptReads& operator=(const KeptReads&) = delete;

  // Sends the body kept for this request and `filter` while the change
  // counts stay as they were when it was read; else sends what `read`
  // gives, keeping it, or its error as a 500. Without the counts it only
  // reads.
  void Send(httpserver::ResponseWriter& w, const httpserver::Request& r,
            const domain::repository::TransactionFilter& filter,
            const std::function<base::Result<std::string>()>& read) const;
  // Send with the JSON of what `read` gives: a use case's base::Result.
  template <class Read>
  void SendJson(httpserver::ResponseWriter& w, const httpserver::Request& r,
                const domain::repository::TransactionFilter& filter, const Read& read) const {
    Send(w, r, filter, [&]() -> base::Result<std::string> {
      auto value = read();
      if (!value) return base::Fail(value.error());
      return JsonBody(*value);
    });
  }
  // Drops every kept answer: for a ledger replaced as a whole, whose change
  // counts say nothing of the answers kept before.
  void Forget() const { kept_.Clear(); }

 private:
  const application::ChangeWatch& changes_;
  mutable KeptAnswers kept_;
};

}  // namespace mavrel::interfaces::api
