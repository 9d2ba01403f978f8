#pragma once

#include <string_view>

#include "domain/store_health.hpp"
#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The answer to a change while the database file is damaged (503).
inline constexpr std::string_view kDamagedWriteMessage =
    "数据库文件已损坏，修改已暂停保存；请按页面上的说明从备份恢复";
// What the page tells the person when the file is damaged.
inline constexpr std::string_view kRestoreAdvice =
    "数据库文件 mavrel.db 已损坏：为免损失扩大，修改已暂停保存，已有记录仍可查看。"
    "恢复方法：关闭本程序；把损坏的 mavrel.db 改名留存；把最近的一份备份"
    "（例如程序旁 backups 文件夹中最新的 .db 文件）复制到程序旁并命名为 mavrel.db；"
    "再启动本程序。";

// Keeps changes away from a damaged database file and lets the client ask
// about it. GET /api/health answers {"checked":…,"damaged":…} and, when
// damaged, "message" with kRestoreAdvice. While the file is known damaged,
// every POST, PUT and DELETE under /api is answered 503 with the error body
// kDamagedWriteMessage before routing; reads go on.
class HealthGuard {
 public:
  explicit HealthGuard(const domain::StoreHealth& health) : health_(health) {}

  // Installs GET /api/health. This object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;
  // `next` behind the write check; this object must outlive the result.
  httpserver::Handler Wrap(httpserver::Handler next) const;

 private:
  const domain::StoreHealth& health_;
};

}  // namespace mavrel::interfaces::api
