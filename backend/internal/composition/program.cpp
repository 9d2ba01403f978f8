/*
 * Wires one database and its settings into repositories, use cases, endpoints and a router, and
 * offers the result as an HTTP handler, a route table and an hourly background task. One
 * constructor builds the whole graph, lowest layer first, and Program's methods only reach into
 * it. The background work is not part of that construction: it exists from StartUpkeep on and uses
 * the same use cases as the endpoints.
 */
#include "composition/program.hpp"

#include <optional>

#include "application/account_app.hpp"
#include "application/budget_app.hpp"
#include "application/category_app.hpp"
#include "application/change_watch.hpp"
#include "application/export_app.hpp"
#include "application/import_accounts_app.hpp"
#include "application/import_app.hpp"
#include "application/net_worth_app.hpp"
#include "application/recurring_app.hpp"
#include "application/recurring_catch_up.hpp"
#include "application/restore_app.hpp"
#include "application/rule_app.hpp"
#include "application/rule_apply_app.hpp"
#include "application/statistics_app.hpp"
#include "application/transaction_app.hpp"
#include "application/transfer_app.hpp"
#include "composition/backup_schedule.hpp"
#include "composition/recurring_schedule.hpp"
#include "infrastructure/backup/backup_files.hpp"
#include "infrastructure/backup/restore_files.hpp"
#include "infrastructure/clock/system_clock.hpp"
#include "infrastructure/db/integrity_check.hpp"
#include "infrastructure/repository/account_repo_impl.hpp"
#include "infrastructure/repository/budget_repo_impl.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/change_count_repo_impl.hpp"
#include "infrastructure/repository/import_repo_impl.hpp"
#include "infrastructure/repository/recurring_repo_impl.hpp"
#include "infrastructure/repository/rule_repo_impl.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"
#include "infrastructure/repository/transactions_impl.hpp"
#include "infrastructure/repository/transfer_repo_impl.hpp"
#include "interfaces/api/account_endpoints.hpp"
#include "interfaces/api/backup_endpoint.hpp"
#include "interfaces/api/budget_endpoints.hpp"
#include "interfaces/api/category_endpoints.hpp"
#include "interfaces/api/export_endpoint.hpp"
#include "interfaces/api/import_endpoints.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/api/recurring_endpoints.hpp"
#include "interfaces/api/restore_endpoints.hpp"
#include "interfaces/api/restore_gate.hpp"
#include "interfaces/api/router.hpp"
#include "interfaces/api/rule_endpoints.hpp"
#include "interfaces/api/statistics_endpoints.hpp"
#include "interfaces/api/transaction_endpoints.hpp"
#include "interfaces/api/transfer_endpoints.hpp"

namespace mavrel::composition {
namespace {

namespace api = interfaces::api;
namespace http = interfaces::httpserver;

// Given to the router when the settings bring no files; at namespace scope, a reference to it
// stays valid while the program runs.
const std::vector<http::EmbeddedFile> kNoFiles;

// The health of a file nobody checks.
class SoundFile final : public domain::StoreHealth {
 public:
  // Answers without looking at the file, so that users of the health need no null test when
  // checking is off.
  State Current() const override { return State::kSound; }
  // Returns at once, as no check is under way; the upkeep then goes straight on to the catch-up.
  void AwaitCheck(const base::Context&) const override {}
  void MarkRestored() override {}  // never anything but sound
};

// The check of the file, when the settings ask for one.
std::unique_ptr<domain::StoreHealth> MakeHealth(const Program::Settings& settings) {
  // The presence of a log is what turns the check on.
  if (settings.integrity_log == nullptr) return std::make_unique<SoundFile>();
  // The callback below keeps this reference after the function returns, so the caller's logger
  // must outlive the health object.
  const http::Logger& log = *settings.integrity_log;
  return std::make_unique<infrastructure::db::IntegrityCheck>(
      settings.db_path, [&log](const std::string& findings) {
        log.Print("[引擎调度] 数据库文件已损坏(quick_check): " + findings +
                  "; 修改已暂停保存, 请按页面上的说明从备份恢复");
      });
}

}  // namespace

// Members are built in declaration order, each from the ones above it.
struct ObjectGraph {
  // The order that counts is that of the declarations below, which this list follows. For
  // instance, imports and transfers stand above import_accounts, and recurring_catch_up above
  // recurring, because the later one takes the earlier. A new member must be declared below
  // everything it is built from, not just listed there.
  ObjectGraph(infrastructure::db::Database& db, const Program::Settings& settings)
      : clock(settings.clock ? *settings.clock : system_clock),
        health(MakeHealth(settings)),
        category_repo(db),
        transaction_repo(db),
        import_repo(db),
        rule_repo(db),
        change_count_repo(db),
        budget_repo(db),
        account_repo(db),
        transfer_repo(db),
        recurring_repo(db),
        writes(db),
        backup_files(settings.db_path, settings.backup_dir),
        restore_files(db, settings.db_path),
        categories(category_repo, transaction_repo, writes, clock),
        transactions(transaction_repo, category_repo, writes, clock),
        statistics(transaction_repo, category_repo),
        csv_export(transaction_repo, category_repo, account_repo),
        imports(category_repo, import_repo, rule_repo, clock),
        rules(rule_repo, category_repo, account_repo),
        rule_apply(rule_repo, category_repo, import_repo, writes, clock),
        backups(backup_files, clock),
        restores(restore_files, backups),
        budgets(budget_repo, category_repo, writes, clock),
        accounts(account_repo, writes, clock),
        transfers({transfer_repo, account_repo, transaction_repo, category_repo, writes}, clock),
        import_accounts({imports, transfers, account_repo, import_repo, writes}),
        net_worth(account_repo, clock),
        recurring_catch_up(recurring_repo, transaction_repo, writes, clock),
        recurring(recurring_repo, category_repo, account_repo, transaction_repo, writes,
                  recurring_catch_up, clock),
        changes(change_count_repo),
        kept(changes),
        category_endpoints(categories, kept),
        transaction_endpoints(transactions, kept, clock),
        statistics_endpoints(statistics, kept, clock),
        export_endpoint(csv_export, clock),
        import_endpoints(import_accounts),
        rule_endpoints(rules, rule_apply, clock),
        backup_endpoint(backups),
        restore_endpoints(restores, kept, restore_gate, *health),
        budget_endpoints(budgets),
        account_endpoints(accounts, net_worth, clock),
        transfer_endpoints(transfers, clock),
        recurring_endpoints(recurring),
        read_snapshot(db),
        router([this](http::ServeMux& mux) { RegisterApi(mux); },
               settings.files ? *settings.files : kNoFiles, *health, read_snapshot, restore_gate) {}

  // The route table, in order.
  void RegisterApi(http::ServeMux& mux) const {
    // Reached in two ways: by the router through the callback given in the constructor, and by
    // Program::RegisterApi on a mux of the caller's. The second way has neither the router nor its
    // read snapshot in front of the endpoints.
    category_endpoints.Register(mux);
    transaction_endpoints.Register(mux);
    statistics_endpoints.Register(mux);
    export_endpoint.Register(mux);
    import_endpoints.Register(mux);
    rule_endpoints.Register(mux);
    backup_endpoint.Register(mux);
    restore_endpoints.Register(mux);
    budget_endpoints.Register(mux);
    account_endpoints.Register(mux);
    transfer_endpoints.Register(mux);
    recurring_endpoints.Register(mux);
  }

  // Built even when the settings bring their own clock. It stands above clock, which refers to it
  // when they do not.
  const infrastructure::clock::SystemClock system_clock;
  // A clock from the settings is held by reference, so it must outlive the program.
  const domain::Clock& clock;
  // A pointer, since the settings choose the kind at run time. The router, the restore endpoints
  // and the upkeep share this one object and so see the same state.
  const std::unique_ptr<domain::StoreHealth> health;
  const infrastructure::repository::CategoryRepo category_repo;
  const infrastructure::repository::TransactionRepo transaction_repo;
  const infrastructure::repository::ImportRepo import_repo;
  const infrastructure::repository::RuleRepo rule_repo;
  const infrastructure::repository::ChangeCountRepo change_count_repo;
  const infrastructure::repository::BudgetRepo budget_repo;
  const infrastructure::repository::AccountRepo account_repo;
  const infrastructure::repository::TransferRepo transfer_repo;
  const infrastructure::repository::RecurringRepo recurring_repo;
  // Built over the same database as the repositories and handed to use cases beside them, for
  // writes that span several, such as a transfer with its fee entry.
  const infrastructure::repository::WriteTransactionImpl writes;
  const infrastructure::backup::BackupFiles backup_files;
  const infrastructure::backup::RestoreFiles restore_files;
  const application::CategoryApp categories;
  const application::TransactionApp transactions;
  const application::StatisticsApp statistics;
  const application::ExportApp csv_export;
  const application::ImportApp imports;
  const application::RuleApp rules;
  const application::RuleApplyApp rule_apply;
  const application::BackupApp backups;
  const application::RestoreApp restores;
  const application::BudgetApp budgets;
  const application::AccountApp accounts;
  const application::TransferApp transfers;
  // The import endpoints are given this one; imports is reached only through it.
  const application::ImportAccountsApp import_accounts;
  const application::NetWorthApp net_worth;
  // Used from two sides: by recurring behind its endpoints, and by the upkeep on its own thread.
  const application::RecurringCatchUp recurring_catch_up;
  const application::RecurringApp recurring;
  const application::ChangeWatch changes;
  // One instance for the category, transaction, statistics and restore endpoints, so that what it
  // keeps is common to them.
  const api::KeptReads kept;
  // Not in the constructor's list, so it is default-constructed. The restore endpoints and the
  // router must get the same gate, and it has to stay above both.
  const api::RestoreGate restore_gate;
  const api::CategoryEndpoints category_endpoints;
  const api::TransactionEndpoints transaction_endpoints;
  const api::StatisticsEndpoints statistics_endpoints;
  const api::ExportEndpoint export_endpoint;
  const api::ImportEndpoints import_endpoints;
  const api::RuleEndpoints rule_endpoints;
  const api::BackupEndpoint backup_endpoint;
  const api::RestoreEndpoints restore_endpoints;
  const api::BudgetEndpoints budget_endpoints;
  const api::AccountEndpoints account_endpoints;
  const api::TransferEndpoints transfer_endpoints;
  const api::RecurringEndpoints recurring_endpoints;
  const infrastructure::repository::ReadSnapshotImpl read_snapshot;
  // Stands below the endpoints because its callback calls RegisterApi on this object, and they
  // must exist whenever that runs.
  const api::Router router;
  // Declared last and so destroyed first: ~HourlyTask joins the thread while the health, the
  // catch-up and the backups that its work refers to are still alive. Empty until StartUpkeep.
  std::optional<HourlyTask> upkeep;
};

// On the heap so that its address stays fixed: the router's callback holds a pointer to the graph,
// and clock may refer to a member of it.
Program::Program(infrastructure::db::Database& db, const Settings& settings)
    : graph_(std::make_unique<ObjectGraph>(db, settings)) {}

// Defined here because the unique_ptr needs the complete ObjectGraph to delete it.
Program::~Program() = default;

http::Handler Program::Handler() const {
  // The handler holds only this reference, so it must not be called once the Program is gone.
  const api::Router& router = graph_->router;
  return [&router](http::ResponseWriter& writer, const http::Request& request) {
    router.ServeHttp(writer, request);
  };
}

void Program::RegisterApi(http::ServeMux& mux) const { graph_->RegisterApi(mux); }

void Program::ConfigureServer(http::HttpServer& server) {
  // Called on the classes, so no graph is needed. Neither Handler nor RegisterApi does this, so
  // whoever sets up the server has to call it as well.
  api::ImportEndpoints::AllowFileBodies(server);
  api::RestoreEndpoints::AllowFileBodies(server);
}

// The work keeps the logger by reference, so it must live until the upkeep has stopped.
void Program::StartUpkeep(const http::Logger& logger) {
  // A second call does nothing, even after StopUpkeep: the stopped task stays in the optional, so
  // upkeep runs at most once per Program.
  if (graph_->upkeep) return;
  // One after the other, after the start's check of the file, the catch-up
  // first: each reads or writes much of the file, and side by side each
  // slows the other (100 rules' year of entries on a file of 1,000,000 took
  // 2.5 s beside the start's backup and check, 1.9 s after the check and
  // before the backup). The backup then holds what was caught up.
  graph_->upkeep.emplace(
      [catch_up = RecurringCatchUpRun(graph_->recurring_catch_up, *graph_->health, logger),
       backup = BackupCheck(graph_->backups, logger),
       &health = *graph_->health](const base::Context& ctx) {
        // Nothing is caught up into a file before it is known to be sound.
        health.AwaitCheck(ctx);
        // The state of the file is not tested here; catch_up was given the health when it was made
        // and gets the context now.
        catch_up(ctx);
        // BackupCheck ignores its context, so a copy once begun runs to its end and a stop has to
        // wait for it. Testing here keeps a stop during the catch-up from starting one.
        if (!ctx.Cancelled()) backup(ctx);
      });
  // The thread works on the task in place, so it starts only once the optional holds it.
  graph_->upkeep->Start();
}

void Program::StopUpkeep() {
  // Stop joins the thread, so no upkeep is running when this returns. Calling it again is
  // harmless, as the thread is then no longer joinable.
  if (graph_->upkeep) graph_->upkeep->Stop();
}

}  // namespace mavrel::composition
