// Budgets in the model: settings made and removed through the API among the
// other writes, and each month's figures compared with plain arithmetic over
// the settings and the rows of `transactions` and `categories`: carry-over
// is never stored, so an entry any program changes in an earlier month must
// move every later month's figures at once.
import assert from 'node:assert/strict'

const ROLLOVERS = ['none', 'surplus', 'both']
const two = (n) => String(n).padStart(2, '0')
const monthAfter = (month) => {
  const [y, m] = month.split('-').map(Number)
  return m === 12 ? `${y + 1}-01` : `${y}-${two(m + 1)}`
}
// Months around the year the entries fall in.
const aMonth = (rng) => `${rng.pick([2023, 2024, 2024, 2024, 2025])}-${two(rng.int(1, 12))}`

// What the API answers a setting for category `id` (null: all spending).
async function settingRefusal(shell, id) {
  if (id === null) return null
  const [row] = await shell.rows(`SELECT type FROM categories WHERE id = ${id}`)
  if (!row) return { status: 404, body: { error: `分类不存在: ${id}` } }
  if (row.type !== 'expense') return { status: 400, body: { error: '只能为支出分类设置预算' } }
  return null
}

export const BUDGET_OPERATIONS = [
  {
    name: 'set a budget',
    weight: 3,
    ready: () => true,
    async run(ctx) {
      const { rng, state, shell } = ctx
      const category = state.categories.length && rng.chance(0.7) ? rng.pick(state.categories).id : null
      const body = {
        category_id: category,
        amount: rng.chance(0.15) ? 0 : rng.int(1, 300000),
        from_month: aMonth(rng),
        rollover: rng.pick(ROLLOVERS),
      }
      const refusal = await settingRefusal(shell, category)
      const res = await ctx.api.put('/api/budgets', body)
      if (refusal) {
        assert.deepEqual({ status: res.status, body: res.json }, refusal, res.text)
      } else {
        assert.equal(res.status, 200, res.text)
        if (!state.budgetSettings.includes(res.json.id)) state.budgetSettings.push(res.json.id)
      }
      return `PUT budget ${JSON.stringify(body)} → ${res.status}`
    },
  },
  {
    name: 'remove a budget setting',
    weight: 1,
    ready: ({ state }) => state.budgetSettings.length > 0,
    async run(ctx) {
      const { rng, state, shell } = ctx
      const id = rng.pick(state.budgetSettings)
      // A category's settings go with it (a merge removes the category).
      const [held] = await shell.rows(`SELECT id FROM budget_settings WHERE id = ${id}`)
      const res = await ctx.api.del(`/api/budgets/settings/${id}`)
      assert.deepEqual(
        { status: res.status, body: res.json },
        held ? { status: 204, body: undefined } : { status: 404, body: { error: `预算设置不存在: ${id}` } },
        res.text,
      )
      state.budgetSettings.splice(state.budgetSettings.indexOf(id), 1)
      return `DELETE budget setting ${id}`
    },
  },
]

// Each category's spending (its own and its sub-categories', entries of any
// type but income) and all spending, by the month the happened_at text
// names: key `${category_id ?? 'all'} ${month}`.
async function spending(shell) {
  const rows = await shell.rows(
    `WITH RECURSIVE below(root, id) AS (
       SELECT id, id FROM categories
       UNION SELECT below.root, c.id FROM categories AS c JOIN below ON c.parent_id = below.id)
     SELECT below.root AS budget, substr(t.happened_at, 1, 7) AS month, SUM(t.amount) AS spent
       FROM transactions AS t JOIN below ON t.category_id = below.id
      WHERE t.type <> 'income' GROUP BY below.root, month
     UNION ALL
     SELECT 'all', substr(happened_at, 1, 7), SUM(amount) FROM transactions
      WHERE type <> 'income' GROUP BY substr(happened_at, 1, 7)`,
  )
  return new Map(rows.map((r) => [`${r.budget} ${r.month}`, r.spent]))
}

// One budget's figures in `asked` by walking its months from its first
// setting: each month the setting in force gives the budget and says how
// the month before's remaining comes in; a budget of 0 carries nothing in or
// on. null when no setting above 0 is in force then.
function walk(settings, asked, spentIn) {
  if (!settings.length || settings[0].from_month > asked) return null
  let passedOn = 0
  let figures = null
  for (let month = settings[0].from_month; month <= asked; month = monthAfter(month)) {
    const { amount: budget, rollover } = settings.filter((s) => s.from_month <= month).at(-1)
    const carried =
      budget === 0 ? 0 : rollover === 'both' ? passedOn : rollover === 'surplus' ? Math.max(0, passedOn) : 0
    const spent = spentIn(month)
    figures = { budget, carried, available: budget + carried, spent, remaining: budget + carried - spent }
    passedOn = budget === 0 ? 0 : figures.remaining
  }
  return figures.budget === 0 ? null : figures
}

async function budgetsOf(shell, asked) {
  const settings = await shell.rows(
    `SELECT category_id, amount, from_month, rollover FROM budget_settings
      WHERE from_month <= '${asked}' ORDER BY from_month`,
  )
  const spent = await spending(shell)
  const categories = await shell.rows('SELECT id FROM categories ORDER BY type, sort_order, id')
  const lines = []
  for (const budget of [null, ...categories.map((c) => c.id)]) {
    const key = budget ?? 'all'
    const figures = walk(
      settings.filter((s) => s.category_id === budget),
      asked,
      (month) => spent.get(`${key} ${month}`) ?? 0,
    )
    if (figures) lines.push({ category_id: budget, ...figures })
  }
  return lines
}

const FIGURES = ['category_id', 'budget', 'carried', 'available', 'spent', 'remaining']

export const BUDGET_CHECKS = [
  {
    name: 'budgets of a month',
    reads: ({ rng, shell }) =>
      [aMonth(rng), aMonth(rng)].map((month) => ({
        path: `/api/budgets?month=${month}`,
        want: async () => ({ status: 200, body: await budgetsOf(shell, month) }),
        pick: (body) => body.map((line) => Object.fromEntries(FIGURES.map((f) => [f, line[f]]))),
      })),
  },
]
