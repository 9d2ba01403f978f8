#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "interfaces/codec/json_reader.hpp"

namespace mavrel::interfaces::codec {
namespace {

namespace dto = application::dto;

// Windows gives each thread a 2 MiB stack; the reader must fit in it however
// deep a body nests.
constexpr size_t kWindowsThreadStack = 2 * 1024 * 1024;

// Runs `work` on a thread with a stack of `stack_bytes` and waits for it.
template <class F>
void RunOnStack(size_t stack_bytes, F work) {
  pthread_attr_t attr;
  ASSERT_EQ(0, pthread_attr_init(&attr));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attr, stack_bytes));
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<F*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(0, pthread_create(&thread, &attr, trampoline, &work));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(DecodeJson, DeepNestingFailsQuicklyOnAWindowsSizedStack) {
  for (const size_t depth : {65, 9999, 100000}) {
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    const std::string member = "{\"note\":" + arrays + "}";
    for (const std::string& body : {arrays, member}) {
      std::string text;
      RunOnStack(kWindowsThreadStack, [&] {
        dto::TransactionInput in;
        text = DecodeJson(body, in).Text();
      });
      EXPECT_NE(std::string::npos, text.find("exceeded max depth")) << depth << ": " << text;
    }
  }
  dto::TransactionInput in;
  EXPECT_FALSE(DecodeJson("{\"note\":\"" + std::string(100, 'x') + "\"}", in));
}

}  // namespace
}  // namespace mavrel::interfaces::codec
