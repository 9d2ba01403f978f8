#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/time.hpp"
#include "infrastructure/db/database.hpp"
#include "infrastructure/db/read_rows.hpp"

namespace mavrel::infrastructure::repository {

// How one kind of record is kept in its table. A record's row holds the
// fields every write sets, then its created-at and updated-at.
template <class Record>
struct RecordTable {
  // Binds the fields, then created-at and updated-at.
  std::string_view insert;
  // Binds the fields, then updated-at, then the id of the row.
  std::string_view update;
  // Statements that each bind the id once.
  std::string_view remove;
  size_t remove_statements = 1;
  // Binds the id; its row is read by `read`.
  std::string_view find;
  std::vector<db::Value> (*fields)(const Record&);
  base::Result<Record> (*read)(db::RowScanner&);
};

// The record operations of `Contract` over a table described by a
// RecordTable, which must outlive it. Shares the database handle, which it
// does not own.
template <class Contract, class Record>
class RecordRepo : public Contract {
 public:
  RecordRepo(db::Database& db, const RecordTable<Record>& table) : db_(db), table_(table) {}

  base::Error Create(const base::Context& ctx, Record& record) const override {
    std::vector<db::Value> values = table_.fields(record);
    values.emplace_back(domain::entity::FormatStored(record.created_at));
    values.emplace_back(domain::entity::FormatStored(record.updated_at));
    auto id = db_.Write(ctx, table_.insert, values);
    if (!id) return id.error();
    record.id = *id;
    return {};
  }

  base::Error Update(const base::Context& ctx, const Record& record) const override {
    std::vector<db::Value> values = table_.fields(record);
    values.emplace_back(domain::entity::FormatStored(record.updated_at));
    values.emplace_back(record.id);
    auto done = db_.Write(ctx, table_.update, values);
    return done ? base::Error() : done.error();
  }

  base::Error Delete(const base::Context& ctx, int64_t id) const override {
    auto done = db_.Write(ctx, table_.remove, std::vector<db::Value>(table_.remove_statements, id));
    return done ? base::Error() : done.error();
  }

  base::Result<std::optional<Record>> FindById(const base::Context& ctx,
                                               int64_t id) const override {
    return db::ReadOptional(db_.QueryRow(ctx, table_.find, {id}), table_.read);
  }

 protected:
  db::Database& db_;

 private:
  const RecordTable<Record>& table_;
};

}  // namespace mavrel::infrastructure::repository
