#include "composition/recurring_schedule.hpp"

#include <fmt/format.h>

#include <chrono>

namespace mavrel::composition {
namespace {

constexpr std::chrono::hours kCheckEvery{1};
constexpr std::string_view kTag = "[周期记账] ";

}  // namespace

RecurringSchedule::RecurringSchedule(const application::RecurringCatchUp& catch_up,
                                     const domain::StoreHealth& health,
                                     const interfaces::httpserver::Logger& logger)
    : catch_up_(catch_up), health_(health), logger_(logger), ctx_(base::Context::WithCancel()) {}

void RecurringSchedule::Start() {
  thread_ = std::thread([this] { Run(); });
}

void RecurringSchedule::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  ctx_.Cancel();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RecurringSchedule::Run() {
  CatchUpOnce();
  std::unique_lock<std::mutex> lock(mu_);
  while (!wake_.wait_for(lock, kCheckEvery, [this] { return stopping_; })) {
    lock.unlock();
    CatchUpOnce();
    lock.lock();
  }
}

void RecurringSchedule::CatchUpOnce() const {
  if (health_.Current() == domain::StoreHealth::State::kDamaged) return;
  const auto started = std::chrono::steady_clock::now();
  const auto report = catch_up_.CatchUpAll(ctx_);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  if (!report) {
    if (!ctx_.Cancelled()) logger_.Print(std::string(kTag) + "补记失败: " + report.error().Text());
    return;
  }
  for (const std::string& failure : report->failures) {
    logger_.Print(std::string(kTag) + "规则补记失败: " + failure);
  }
  const auto& done = report->done;
  if (done.written > 0 || done.held > 0) {
    logger_.Print(fmt::format("{}已补记 {} 笔, 待确认 {} 笔, 用时 {} ms", kTag, done.written,
                              done.held, took.count()));
  }
}

}  // namespace mavrel::composition
