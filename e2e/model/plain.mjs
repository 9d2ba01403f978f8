// What each read should answer, computed by plain SQL over the rows of
// `transactions` and `categories` alone (never the tables the server
// derives from them), by the rules the API states:
// - start/end are dates; an entry's happened_at text is compared byte by
//   byte with the text of the start's local midnight and of the end's last
//   local second, whatever offset the entry was written with;
// - q matches notes that contain it, ASCII letters without regard to case,
//   "%" and "_" literally; min_amount/max_amount are inclusive;
// - entries come newest first: happened_at text, then id, descending;
// - an entry counts as income when its type is "income", else as expense.
// Each function takes the shell (shell.mjs openShell) that reads the rows.
import { literal } from './shell.mjs'
import { endText, startText } from './zone.mjs'

const ENTRY_COLUMNS =
  "id, type, amount, category_id, COALESCE(note, '') AS note, happened_at, created_at, updated_at, " +
  '(SELECT account_id FROM entry_accounts WHERE transaction_id = id) AS account_id'

// An entry is written with its account only when it has one.
const withAccount = (row) => {
  if (row.account_id === null) delete row.account_id
  return row
}
const CATEGORY_COLUMNS = 'id, name, type, parent_id, sort_order, icon, created_at, updated_at'

// The entries a filter selects, as a subquery.
function matching(filter, zone) {
  const terms = []
  if (filter.type !== undefined) terms.push(`type = ${literal(filter.type)}`)
  if (filter.category_id !== undefined) terms.push(`category_id = ${filter.category_id}`)
  if (filter.account_id !== undefined) {
    terms.push(`id IN (SELECT transaction_id FROM entry_accounts WHERE account_id = ${filter.account_id})`)
  }
  if (filter.start !== undefined) terms.push(`happened_at >= ${literal(startText(zone, filter.start))}`)
  if (filter.end !== undefined) terms.push(`happened_at <= ${literal(endText(zone, filter.end))}`)
  if (filter.q !== undefined) terms.push(`instr(lower(note), lower(${literal(filter.q)})) > 0`)
  if (filter.min_amount !== undefined) terms.push(`amount >= ${filter.min_amount}`)
  if (filter.max_amount !== undefined) terms.push(`amount <= ${filter.max_amount}`)
  return `(SELECT * FROM transactions${terms.length ? ' WHERE ' + terms.join(' AND ') : ''})`
}

// Sizes of 0 or less mean 50, above 500 mean 500; pages of 0 or less the first.
export function pageOf(filter) {
  const size = !(filter.size > 0) ? 50 : Math.min(filter.size, 500)
  const page = !(filter.page > 0) ? 1 : filter.page
  return { size, offset: (page - 1) * size }
}

export async function list(shell, zone, filter) {
  const { size, offset } = pageOf(filter)
  const m = matching(filter, zone)
  const items = await shell.rows(`SELECT ${ENTRY_COLUMNS} FROM ${m} ORDER BY happened_at DESC, id DESC LIMIT ${size} OFFSET ${offset}`)
  const [{ total }] = await shell.rows(`SELECT COUNT(*) AS total FROM ${m}`)
  return { items: items.map(withAccount), total }
}

export async function summary(shell, zone, filter) {
  const [row] = await shell.rows(
    `SELECT COALESCE(SUM(CASE WHEN type = 'income' THEN amount END), 0) AS income,
            COALESCE(SUM(CASE WHEN type = 'income' THEN NULL ELSE amount END), 0) AS expense,
            COUNT(*) AS count
     FROM ${matching(filter, zone)}`,
  )
  return { income: row.income, expense: row.expense, net: row.income - row.expense, count: row.count }
}

// One row per category id, the category whose newest entry is newest first;
// a category id that names no category (or one with an empty name) is 未分类.
export async function byCategory(shell, zone, filter) {
  return shell.rows(
    `WITH m AS ${matching(filter, zone)},
     newest AS (SELECT category_id, happened_at, id,
                       ROW_NUMBER() OVER (PARTITION BY category_id ORDER BY happened_at DESC, id DESC) AS n
                FROM m)
     SELECT g.category_id,
            CASE WHEN c.id IS NULL OR c.name = '' THEN '未分类' ELSE c.name END AS category_name,
            COALESCE(c.type, '') AS type, g.total_amount, g.count
     FROM (SELECT category_id, SUM(amount) AS total_amount, COUNT(*) AS count FROM m GROUP BY category_id) AS g
     JOIN newest ON newest.category_id = g.category_id AND newest.n = 1
     LEFT JOIN categories AS c ON c.id = g.category_id
     ORDER BY newest.happened_at DESC, newest.id DESC`,
  )
}

// Every month from the start's (else the oldest entry's) to the end's (else
// the newest entry's), empty months as zeros; an entry belongs to the month
// its happened_at text names.
export async function monthly(shell, zone, filter) {
  const rows = await shell.rows(
    `SELECT substr(happened_at, 1, 7) AS month,
            COALESCE(SUM(CASE WHEN type = 'income' THEN amount END), 0) AS income,
            COALESCE(SUM(CASE WHEN type = 'income' THEN NULL ELSE amount END), 0) AS expense,
            COUNT(*) AS count
     FROM ${matching(filter, zone)} GROUP BY month ORDER BY month`,
  )
  const first = filter.start?.slice(0, 7) ?? rows[0]?.month ?? filter.end?.slice(0, 7)
  const last = filter.end?.slice(0, 7) ?? rows.at(-1)?.month ?? first
  const months = []
  if (first === undefined || last < first) return months
  const byMonth = new Map(rows.map((r) => [r.month, r]))
  for (let [y, m] = first.split('-').map(Number); ; m === 12 ? ((y += 1), (m = 1)) : (m += 1)) {
    const month = `${String(y).padStart(4, '0')}-${String(m).padStart(2, '0')}`
    if (month > last) break
    const r = byMonth.get(month) ?? { income: 0, expense: 0, count: 0 }
    months.push({ month, income: r.income, expense: r.expense, net: r.income - r.expense, count: r.count })
  }
  return months
}

export async function categories(shell) {
  return shell.rows(`SELECT ${CATEGORY_COLUMNS} FROM categories ORDER BY type, sort_order, id`)
}

// The entry with this id, or null.
export async function entry(shell, id) {
  const [row] = await shell.rows(`SELECT ${ENTRY_COLUMNS} FROM transactions WHERE id = ${id}`)
  return row ? withAccount(row) : null
}

// The id and type of every entry a filter selects (its page and size
// aside), or of the entries with the listed ids: what a batch change acts on.
export async function selected(shell, zone, { ids, filter }) {
  const from = ids ? `transactions WHERE id IN (${ids.join(', ')})` : matching(filter, zone)
  return shell.rows(`SELECT id, type FROM ${from} ORDER BY id`)
}

// Why category `from` may not merge into `into`, as { status, body }; null
// when it may: one unknown (the first asked about), two types, `into` below
// `from` at any depth, or a sub-category of `from` whose name and type one
// under `into` (other than `from`) already has, the first in list order.
export async function mergeRefusal(shell, from, into) {
  const refused = (status, error) => ({ status, body: { error } })
  if (from === into) return refused(400, '不能合并到自身')
  const [source] = await shell.rows(`SELECT type FROM categories WHERE id = ${from}`)
  if (!source) return refused(404, `分类不存在: ${from}`)
  const [target] = await shell.rows(`SELECT type FROM categories WHERE id = ${into}`)
  if (!target) return refused(404, `分类不存在: ${into}`)
  if (source.type !== target.type) return refused(400, '只能合并到同类型的分类')
  const below = await shell.rows(
    `WITH RECURSIVE up(id) AS (SELECT parent_id FROM categories WHERE id = ${into}
       UNION SELECT c.parent_id FROM categories AS c JOIN up ON c.id = up.id)
     SELECT 1 AS hit FROM up WHERE id = ${from}`,
  )
  if (below.length) return refused(400, '不能合并到自己的子分类')
  const [clash] = await shell.rows(
    `SELECT s.name FROM categories AS s
     WHERE s.parent_id = ${from} AND EXISTS (SELECT 1 FROM categories AS t WHERE t.parent_id = ${into}
       AND t.id <> ${from} AND t.name = s.name AND t.type = s.type)
     ORDER BY s.type, s.sort_order, s.id LIMIT 1`,
  )
  if (clash) return refused(409, `合并后子分类重名: ${clash.name}`)
  return null
}
