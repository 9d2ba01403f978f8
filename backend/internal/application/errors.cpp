#include "application/errors.hpp"

#include <fmt/format.h>

#include "application/dto/transaction_batch.hpp"
#include "application/import/import_file.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {

// The catalogue's texts spell out these figures (ErrAmountTooLarge,
// ErrBudgetAmountInvalid, ErrBatchTooMany) and the import's own reason
// (ErrImportTooManyColumns): literals, so that each stands whole where it
// is declared.
static_assert(domain::entity::kMaxAmountFen == 100'000'000'000);
static_assert(dto::kMaxBatchIds == 100'000);
static_assert(import::kTooManyColumns == "列数过多（最多 200 列）");

base::Error WithId(const base::Error& err, int64_t id) {
  return base::Error::Wrap(err, fmt::format("{}: {}", err.Text(), id));
}

base::Error WithName(const base::Error& err, std::string_view name) {
  return base::Error::Wrap(err, fmt::format("{}: {}", err.Text(), name));
}

}  // namespace mavrel::application
