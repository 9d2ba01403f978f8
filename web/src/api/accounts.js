// The API of accounts, transfers, balance adjustments and net worth, apart
// from the list's module so that the first screen loads none of it: only
// the views that show accounts import it.
import { buildQuery, idSegment, request, sendJSON } from './index'

const accountPath = (id) => `/accounts/${idSegment(id)}`

// accounts gives every account with its balance, in its sort order.
export const accounts = () => request('/accounts')
export const createAccount = (body) => sendJSON('POST', '/accounts', body)
// updateAccount changes the fields given; absent ones stay as they are.
export const updateAccount = (id, body) => sendJSON('PUT', accountPath(id), body)
export const deleteAccount = (id) => request(accountPath(id), { method: 'DELETE' })
// reconcileAccount records the difference between the balance given and
// the one computed at that time: { adjustment }.
export const reconcileAccount = (id, body) => sendJSON('POST', `${accountPath(id)}/reconcile`, body)
// adjustments gives every balance adjustment of an account, newest first,
// each { id, account_id, amount (signed), note, happened_at }.
export const adjustments = (id) => request(`${accountPath(id)}/adjustments`)

// transfers gives one page of transfers, newest first: { items, total }.
export const transfers = (params) => request(`/transfers${buildQuery(params)}`)
export const transfer = (id) => request(`/transfers/${idSegment(id)}`)
export const createTransfer = (body) => sendJSON('POST', '/transfers', body)
export const updateTransfer = (id, body) => sendJSON('PUT', `/transfers/${idSegment(id)}`, body)
export const deleteTransfer = (id) => request(`/transfers/${idSegment(id)}`, { method: 'DELETE' })

// netWorth gives the month-by-month series { month, assets, liabilities, net }.
export const netWorth = (params) => request(`/statistics/net_worth${buildQuery(params)}`)
