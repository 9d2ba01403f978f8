#include "wiring.hpp"

#include "application/category_app.hpp"
#include "application/export_app.hpp"
#include "application/import_app.hpp"
#include "application/transaction_app.hpp"
#include "domain/service/statistics.hpp"
#include "infrastructure/backup/backup_files.hpp"
#include "infrastructure/clock/system_clock.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/change_count_repo_impl.hpp"
#include "infrastructure/repository/import_repo_impl.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"
#include "interfaces/api/api_endpoints.hpp"
#include "interfaces/api/router.hpp"
#include "interfaces/web_bundle.hpp"

namespace mavrel::cmd {

// Members are built in declaration order, each from the ones above it.
struct ObjectGraph {
  ObjectGraph(infrastructure::db::Database& db, const std::string& db_path,
              const std::string& backup_dir, const domain::StoreHealth& health)
      : category_repo(db),
        transaction_repo(db),
        import_repo(db),
        change_count_repo(db),
        backup_files(db_path, backup_dir),
        categories(category_repo, transaction_repo, clock),
        transactions(transaction_repo, category_repo, clock),
        statistics(transaction_repo, category_repo),
        csv_export(transaction_repo, category_repo),
        imports(category_repo, import_repo, clock),
        backups(backup_files, clock),
        endpoints(categories, transactions, statistics, csv_export, imports, backups,
                  change_count_repo, clock),
        router(endpoints, interfaces::WebBundle(), health) {}

  const infrastructure::clock::SystemClock clock;
  const infrastructure::repository::CategoryRepo category_repo;
  const infrastructure::repository::TransactionRepo transaction_repo;
  const infrastructure::repository::ImportRepo import_repo;
  const infrastructure::repository::ChangeCountRepo change_count_repo;
  const infrastructure::backup::BackupFiles backup_files;
  const application::CategoryApp categories;
  const application::TransactionApp transactions;
  const domain::service::StatisticsService statistics;
  const application::ExportApp csv_export;
  const application::ImportApp imports;
  const application::BackupApp backups;
  const interfaces::api::ApiEndpoints endpoints;
  const interfaces::api::Router router;
};

Wiring::Wiring(infrastructure::db::Database& db, const std::string& db_path,
               const std::string& backup_dir, const domain::StoreHealth& health)
    : graph_(std::make_unique<ObjectGraph>(db, db_path, backup_dir, health)) {}

Wiring::~Wiring() = default;

interfaces::httpserver::Handler Wiring::Handler() const {
  const interfaces::api::Router& router = graph_->router;
  return [&router](interfaces::httpserver::ResponseWriter& writer,
                   const interfaces::httpserver::Request& request) {
    router.ServeHttp(writer, request);
  };
}

const application::BackupApp& Wiring::Backups() const { return graph_->backups; }

}  // namespace mavrel::cmd
