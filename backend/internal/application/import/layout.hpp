#pragma once

#include <string_view>

namespace mavrel::application::import {

// The layouts an import recognises by their header line.
enum class Layout {
  kMavrel,   // this program's own CSV export
  kAlipay,   // Alipay transaction details
  kWeChat,   // WeChat Pay bill
  kJd,       // JD (京东) bill
  kColumns,  // any other table, read by the roles the person gave its columns
  kUnknown,  // any other table without roles: nothing can be read yet
};

// "mavrel", "alipay", "wechat", "jd", "columns", "unknown".
constexpr std::string_view LayoutName(Layout layout) {
  switch (layout) {
    case Layout::kMavrel:
      return "mavrel";
    case Layout::kAlipay:
      return "alipay";
    case Layout::kWeChat:
      return "wechat";
    case Layout::kJd:
      return "jd";
    case Layout::kColumns:
      return "columns";
    case Layout::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace mavrel::application::import
