// The API's operations of the plans (budgets and repeating entries), apart
// from the rest so the first screen's script does not carry them.
import { buildQuery, idSegment, request, sendJSON } from './index'

// budgets gives a month's budgets ("YYYY-MM"; the server's current month
// when left out): one row per budgeted category and the overall one
// (category_id null) with budget, carried, available, spent, remaining,
// share, forecast and per_day_left in fen.
export const budgets = (month) => request(`/budgets${buildQuery({ month })}`)
// budgetSettings lists every setting made: { id, category_id, amount,
// from_month, rollover }.
export const budgetSettings = () => request('/budgets/settings')
// setBudget sets a category's budget (null: all spending) from a month on;
// amount 0 ends it. rollover is none, surplus or both.
export const setBudget = (body) => sendJSON('PUT', '/budgets', body)
export const deleteBudgetSetting = (id) => request(`/budgets/settings/${idSegment(id)}`, { method: 'DELETE' })

// The repeating entries: rules, the occurrences awaiting a decision and
// those coming. An occurrence is { rule_id, date, type, amount, category_id,
// account_id, note }.
export const recurringRules = () => request('/recurring')
// createRule gives the rule and `written`, the entries it caught up at once.
export const createRule = (body) => sendJSON('POST', '/recurring', body)
export const updateRule = (id, body) => sendJSON('PUT', `/recurring/${idSegment(id)}`, body)
export const deleteRule = (id) => request(`/recurring/${idSegment(id)}`, { method: 'DELETE' })
export const pendingOccurrences = () => request('/recurring/pending')
export const upcomingOccurrences = (days) => request(`/recurring/upcoming${buildQuery({ days })}`)

function occurrencePath(occurrence, action) {
  return `/recurring/pending/${idSegment(occurrence.rule_id)}/${idSegment(occurrence.date)}/${action}`
}

// confirmOccurrence writes a pending occurrence as an entry, with a changed
// amount (fen) when one is given.
export const confirmOccurrence = (occurrence, amount) =>
  amount === undefined
    ? request(occurrencePath(occurrence, 'confirm'), { method: 'POST' })
    : sendJSON('POST', occurrencePath(occurrence, 'confirm'), { amount })
export const skipOccurrence = (occurrence) => request(occurrencePath(occurrence, 'skip'), { method: 'POST' })
