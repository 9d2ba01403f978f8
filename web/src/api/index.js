// The JSON API client: one request wrapper and one function per operation.
// Views never call fetch themselves.
import { RESTORING, UNREACHABLE, UNREADABLE_ANSWER, errorText } from './messages'
import { createRecovery } from './recovery'

const API_BASE = '/api'

// The server's health, asked without a view's error handling: the answer
// of a server that is there and not busy restoring.
async function probe() {
  const res = await fetch(`${API_BASE}/health`)
  if (!res.ok) {
    throw new Error(`status ${res.status}`)
  }
}

// connection follows whether the server can be reached: every request that
// finds it gone (or busy restoring a backup) starts asking it again, and
// views reload once it answers (connection.onBack).
export const connection = createRecovery({ probe })

// RequestError is a failed API call: the text to show and the numeric status
// (0 when the server could not be reached).
export class RequestError extends Error {
  constructor(message, status) {
    super(message)
    this.name = 'RequestError'
    this.status = status
  }
}

// exchange sends one request and gives { body, headers } of a successful
// answer: body is null for 204, the parsed JSON for a JSON answer, else the
// Response itself. A failure throws a RequestError.
async function exchange(path, options = {}) {
  let res
  try {
    res = await fetch(API_BASE + path, {
      method: options.method ?? 'GET',
      body: options.body,
      headers: options.headers ?? { 'Content-Type': 'application/json' },
    })
  } catch {
    connection.lost()
    throw new RequestError(UNREACHABLE, 0)
  }
  if (!res.ok) {
    let message
    try {
      message = (await res.json())?.error
    } catch {
      // A body that is not JSON carries no message of its own.
    }
    const text = errorText(res.status, message)
    if (text === RESTORING) {
      connection.lost()
    }
    throw new RequestError(text, res.status)
  }
  if (res.status === 204) {
    return { body: null, headers: res.headers }
  }
  if ((res.headers.get('Content-Type') ?? '').includes('application/json')) {
    try {
      return { body: await res.json(), headers: res.headers }
    } catch {
      throw new RequestError(UNREADABLE_ANSWER, res.status)
    }
  }
  return { body: res, headers: res.headers }
}

// request gives the body of a successful answer (see exchange).
export async function request(path, options) {
  return (await exchange(path, options)).body
}

// buildQuery turns params into "?k=v&..." in form encoding, dropping members
// that are null, undefined or the empty text (0 and false stay).
export function buildQuery(params = {}) {
  const pairs = new URLSearchParams()
  for (const [key, value] of Object.entries(params)) {
    if (value === null || value === undefined || value === '') {
      continue
    }
    pairs.append(key, String(value))
  }
  const query = pairs.toString()
  return query === '' ? '' : `?${query}`
}

// An id goes into the path as one segment, whatever text it holds.
export function idSegment(id) {
  return encodeURIComponent(String(id))
}

export function sendJSON(method, path, body) {
  return request(path, { method, body: JSON.stringify(body) })
}

export const categories = () => request('/categories')
export const createCategory = (body) => sendJSON('POST', '/categories', body)
export const updateCategory = (id, body) => sendJSON('PUT', `/categories/${idSegment(id)}`, body)
export const deleteCategory = (id) => request(`/categories/${idSegment(id)}`, { method: 'DELETE' })
// mergeCategory moves every entry and sub-category of one category into
// another of its type and deletes it: { moved }.
export const mergeCategory = (id, intoId) =>
  sendJSON('POST', `/categories/${idSegment(id)}/merge`, { into_id: Number(intoId) })

export const transactions = (params) => request(`/transactions${buildQuery(params)}`)
export const transaction = (id) => request(`/transactions/${idSegment(id)}`)
export const createTxn = (body) => sendJSON('POST', '/transactions', body)
export const updateTxn = (id, body) => sendJSON('PUT', `/transactions/${idSegment(id)}`, body)
export const deleteTxn = (id) => request(`/transactions/${idSegment(id)}`, { method: 'DELETE' })

// countEntries gives how many entries match the list's parameters.
export async function countEntries(params) {
  return (await transactions({ ...params, page: 1, size: 1 }))?.total ?? 0
}

// batchChange acts on many entries in one step: the chosen ids, or every
// entry the list's parameters match ({ filter }); action "set_category"
// (with categoryId) or "delete". Gives { changed }.
export function batchChange({ ids, filter, action, categoryId }) {
  const body = ids ? { ids } : { filter: filterStrings(filter) }
  body.action = action
  if (action === 'set_category') {
    body.category_id = Number(categoryId)
  }
  return sendJSON('POST', '/transactions/batch', body)
}

// A filter as the batch request takes it: the list's set parameters, each
// as text.
function filterStrings(params = {}) {
  return Object.fromEntries(
    Object.entries(params)
      .filter(
        ([key, value]) =>
          BATCH_FILTER_KEYS.includes(key) && value !== null && value !== undefined && value !== '',
      )
      .map(([key, value]) => [key, String(value)]),
  )
}
const BATCH_FILTER_KEYS = ['type', 'category_id', 'start', 'end', 'q', 'min_amount', 'max_amount']

export const summary = (params) => request(`/statistics/summary${buildQuery(params)}`)
export const byCategory = (params) => request(`/statistics/by_category${buildQuery(params)}`)

// monthly gives { months, clamped }: the rows month by month, and whether
// the server kept to the latest 100 years of a longer range.
export async function monthly(params) {
  const { body, headers } = await exchange(`/statistics/monthly${buildQuery(params)}`)
  return { months: body ?? [], clamped: headers.get('X-Mavrel-Range-Clamped') === '1' }
}

// exportCsvUrl is the address of the CSV download; the browser opens it.
export const exportCsvUrl = (params) => `${API_BASE}/export/csv${buildQuery(params)}`

// Rules file imported rows by their bill columns, tried in position order.
export const rules = () => request('/rules')
export const createRule = (body) => sendJSON('POST', '/rules', body)
export const updateRule = (id, body) => sendJSON('PUT', `/rules/${idSegment(id)}`, body)
export const deleteRule = (id) => request(`/rules/${idSegment(id)}`, { method: 'DELETE' })
// previewRuleApply tells what applying a rule to the stored imported entries
// of a range ({ start, end }) would change: { count, entries (the first
// ones: id, happened_at, amount, note, category_id, new_category_id) };
// applyRule changes them and answers the same.
export const previewRuleApply = (id, range) =>
  request(`/rules/${idSegment(id)}/apply${buildQuery(range)}`, { method: 'POST' })
export const applyRule = (id, range) =>
  request(`/rules/${idSegment(id)}/apply${buildQuery({ ...range, confirm: 1 })}`, { method: 'POST' })

// The import's choices as its query: create_categories and skip_duplicates
// as 1 or 0, one map=<name in the file>:<category id> per mapping (map_income
// or map_expense for a mapping [name, id, type] of one type's rows only),
// columns as the roles joined by commas, one line_category=<line>:<id> per
// row recategorised by hand, keep_rows and skip_rows as the lines of the
// possible duplicates the person kept or skipped, one account_map=<payment
// text>:<account id> per way of paying booked on an account, and
// rules_version: the rules the preview used, which the import then uses
// whatever changed since.
export function importQuery({
  createCategories,
  skipDuplicates,
  map = [],
  columns,
  lineCategories = [],
  duplicateChoices = [],
  accountMap = [],
  rulesVersion,
} = {}) {
  const pairs = new URLSearchParams()
  if (createCategories !== undefined) pairs.append('create_categories', createCategories ? '1' : '0')
  if (skipDuplicates !== undefined) pairs.append('skip_duplicates', skipDuplicates ? '1' : '0')
  for (const [name, id, type] of map) pairs.append(type ? `map_${type}` : 'map', `${name}:${id}`)
  if (columns) pairs.append('columns', columns.join(','))
  for (const [line, id] of lineCategories) pairs.append('line_category', `${line}:${id}`)
  for (const choice of ['keep', 'skip']) {
    const lines = duplicateChoices.filter(([, chosen]) => chosen === choice).map(([line]) => line)
    if (lines.length > 0) pairs.append(`${choice}_rows`, lines.join(','))
  }
  for (const [text, id] of accountMap) pairs.append('account_map', `${text}:${id}`)
  if (rulesVersion !== undefined) pairs.append('rules_version', String(rulesVersion))
  const query = pairs.toString()
  return query === '' ? '' : `?${query}`
}

// The CSV goes as a Blob (readImportFile) or a text, in UTF-8 either way.
function sendCsv(path, csv, choices) {
  return request(path + importQuery(choices), {
    method: 'POST',
    body: csv,
    headers: { 'Content-Type': 'text/csv; charset=utf-8' },
  })
}

export const previewImport = (csv, choices) => sendCsv('/import/preview', csv, choices)
export const runImport = (csv, choices) => sendCsv('/import', csv, choices)

function sendBytes(path, bytes) {
  return request(path, {
    method: 'POST',
    body: bytes,
    headers: { 'Content-Type': 'application/octet-stream' },
  })
}

// restorePreview tells what a backup file holds without using it:
// { entries, categories, newest, version }.
export const restorePreview = (bytes) => sendBytes('/restore/preview', bytes)
// restoreBackup replaces the ledger with the backup file's, after the server
// has kept the current one: { entries, categories, backup }.
export const restoreBackup = (bytes) => sendBytes('/restore', bytes)

// backupUrl is the address of a copy of the whole database; the browser
// saves it.
export const backupUrl = () => `${API_BASE}/backup`

// health tells whether the server found its database file damaged:
// { checked, damaged, message }.
export const health = () => request('/health')
