// The reads a check compares with plain SQL over the rows: a table, one
// entry per resource read, each drawing a few random queries. A new read
// is one more entry here and one more function in plain.mjs.
import { ACCOUNT_CHECKS } from './accounts.mjs'
import { BUDGET_CHECKS } from './budgets.mjs'
import * as plain from './plain.mjs'
import { AMOUNT_CAP, NOTE_SEARCHES, day } from './values.mjs'

// A random filter: each condition present or not; `paged` adds page and size.
export function randomFilter({ rng, state }, { paged }) {
  const f = {}
  if (rng.chance(0.25)) f.type = rng.pick(['income', 'expense', 'expense', 'Income'])
  if (rng.chance(0.2) && state.categories.length) f.category_id = rng.pick(state.categories).id
  if (rng.chance(0.2) && state.accounts?.length) f.account_id = rng.pick(state.accounts)
  if (rng.chance(0.5)) f.start = day(rng)
  if (rng.chance(0.5)) f.end = day(rng)
  if (f.start && f.end && f.start > f.end && rng.chance(0.8)) [f.start, f.end] = [f.end, f.start]
  if (rng.chance(0.2)) f.q = rng.pick(NOTE_SEARCHES)
  if (rng.chance(0.15)) f.min_amount = rng.pick([1, 2, 2500, 100000, AMOUNT_CAP])
  if (rng.chance(0.15)) f.max_amount = rng.pick([1, 2500, 99999, AMOUNT_CAP])
  if (f.min_amount > f.max_amount) delete f.min_amount
  if (paged) {
    if (rng.chance(0.5)) f.size = rng.pick([1, 3, 10, 0, -5, 600])
    if (rng.chance(0.5)) f.page = rng.pick([0, 1, 2, 3, -1])
  }
  return f
}

const query = (filter) => {
  const text = new URLSearchParams(Object.entries(filter).map(([k, v]) => [k, String(v)])).toString()
  return text ? `?${text.replaceAll('+', '%20')}` : ''
}

// The filters of one check: no filter at all first (the all-time reads),
// then random ones.
function filters(ctx, count, options) {
  return [{}, ...Array.from({ length: count }, () => randomFilter(ctx, options))]
}

const ok = (body) => ({ status: 200, body })

export const CHECKS = [
  ...ACCOUNT_CHECKS,
  ...BUDGET_CHECKS,
  {
    name: 'list',
    reads: (ctx) =>
      filters(ctx, 4, { paged: true }).map((f) => ({
        path: `/api/transactions${query(f)}`,
        want: async () => ok(await plain.list(ctx.shell, ctx.zone, f)),
      })),
  },
  {
    name: 'summary',
    reads: (ctx) =>
      filters(ctx, 3, { paged: false }).map((f) => ({
        path: `/api/statistics/summary${query(f)}`,
        want: async () => ok(await plain.summary(ctx.shell, ctx.zone, f)),
      })),
  },
  {
    name: 'by category',
    reads: (ctx) =>
      filters(ctx, 3, { paged: false }).map((f) => ({
        path: `/api/statistics/by_category${query(f)}`,
        // Only the two types are taken; without one the rows of both come.
        want: async () =>
          f.type === undefined || f.type === 'income' || f.type === 'expense'
            ? ok(await plain.byCategory(ctx.shell, ctx.zone, f))
            : { status: 400, body: { error: '非法类型参数' } },
      })),
  },
  {
    name: 'monthly',
    reads: (ctx) =>
      filters(ctx, 3, { paged: false }).map((f) => ({
        path: `/api/statistics/monthly${query(f)}`,
        // Months are refused a start after the end, even within one month.
        want: async () =>
          f.start && f.end && f.start > f.end
            ? { status: 400, body: { error: '开始日期晚于结束日期' } }
            : ok(await plain.monthly(ctx.shell, ctx.zone, f)),
      })),
  },
  {
    name: 'categories',
    reads: (ctx) => [{ path: '/api/categories', want: async () => ok(await plain.categories(ctx.shell)) }],
  },
  {
    name: 'one entry',
    reads: ({ rng, state, shell }) => {
      const ids = [state.lastEntryId + 1, ...Array.from({ length: 3 }, () => rng.pick(state.entries) ?? 1)]
      if (state.gone.length) ids.push(rng.pick(state.gone))
      return ids.map((id) => ({
        path: `/api/transactions/${id}`,
        want: async () => {
          const row = await plain.entry(shell, id)
          return row ? ok(row) : { status: 404, body: { error: `流水不存在: ${id}` } }
        },
      }))
    },
  },
]
