#pragma once

#include <string_view>

namespace mavrel::infrastructure::db {

// Sixth version: the budget settings. A table of the person's own data,
// not derived: DropDerived leaves it. One setting per budget and month; the
// budget of all spending has no category, which the unique key counts as
// category 0 (no category has that id). A category's settings go with it.
inline constexpr std::string_view kBudgetSettings = R"(
CREATE TABLE IF NOT EXISTS budget_settings (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    category_id INTEGER REFERENCES categories(id) ON DELETE CASCADE,
    amount      INTEGER NOT NULL,
    from_month  TEXT    NOT NULL,
    rollover    TEXT    NOT NULL,
    created_at  TEXT    NOT NULL,
    updated_at  TEXT    NOT NULL
);

CREATE UNIQUE INDEX IF NOT EXISTS idx_budget_settings_month
    ON budget_settings(coalesce(category_id, 0), from_month);
)";

}  // namespace mavrel::infrastructure::db
