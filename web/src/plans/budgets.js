// What a budget row shows, and what "沿用上月" sets: pure reads of the
// API's rows and settings.

export const ROLLOVERS = Object.freeze([
  { value: 'none', label: '不结转' },
  { value: 'surplus', label: '结余结转' },
  { value: 'both', label: '结余与超支都结转' },
])

// budgetBar gives how full a budget's bar is (0–100), whether it is over
// (spent beyond what is available) and by how much the pace so far would
// overspend it at month end (0 when it would not, or for another month).
export function budgetBar({ available, spent, remaining, forecast }) {
  let percent = 0
  if (available > 0) {
    percent = Math.min(100, Math.round((spent * 100) / available))
  } else if (spent > 0) {
    percent = 100
  }
  const overspend =
    forecast !== null && forecast !== undefined && forecast > available ? forecast - available : 0
  return { percent, over: remaining < 0, overspend }
}

// The setting in force in a month among one category's settings: the
// latest from_month not after it, or null.
function inForce(settings, month) {
  let found = null
  for (const s of settings) {
    if (s.from_month <= month && (found === null || s.from_month > found.from_month)) {
      found = s
    }
  }
  return found
}

// carryOverBodies gives the PUT bodies that copy last month's budgets into
// `month` for every category (and the overall one) that had a budget last
// month and has none in force in `month`, each from `month` on.
export function carryOverBodies(settings, month, previousMonth) {
  const byCategory = new Map()
  for (const s of settings) {
    const key = s.category_id ?? null
    byCategory.set(key, [...(byCategory.get(key) ?? []), s])
  }
  const bodies = []
  for (const [categoryId, own] of byCategory) {
    const before = inForce(own, previousMonth)
    const now = inForce(own, month)
    if (before && before.amount > 0 && (!now || now.amount === 0)) {
      bodies.push({
        category_id: categoryId,
        amount: before.amount,
        from_month: month,
        rollover: before.rollover,
      })
    }
  }
  return bodies
}

// settingInForce gives the setting of a category (null: all spending) in
// force in a month, or null when it has none.
export function settingInForce(settings, categoryId, month) {
  return inForce(
    settings.filter((s) => (s.category_id ?? null) === categoryId),
    month,
  )
}
