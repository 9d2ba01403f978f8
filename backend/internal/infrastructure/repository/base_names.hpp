#pragma once

#include "base/context.hpp"
#include "base/error.hpp"

// The names of base that the repositories' sources speak in, brought into
// their namespace once. For those sources only: no header that the rest of
// the program includes takes them in.
namespace mavrel::infrastructure::repository {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;

}  // namespace mavrel::infrastructure::repository
