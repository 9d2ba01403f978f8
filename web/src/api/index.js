// The JSON API client: one request wrapper and one function per operation.
// Views never call fetch themselves.
import { UNREACHABLE, UNREADABLE_ANSWER, errorText } from './messages'

const API_BASE = '/api'

// RequestError is a failed API call: the text to show and the numeric status
// (0 when the server could not be reached).
export class RequestError extends Error {
  constructor(message, status) {
    super(message)
    this.name = 'RequestError'
    this.status = status
  }
}

export async function request(path, options = {}) {
  let res
  try {
    res = await fetch(API_BASE + path, {
      method: options.method ?? 'GET',
      body: options.body,
      headers: { 'Content-Type': 'application/json' },
    })
  } catch {
    throw new RequestError(UNREACHABLE, 0)
  }
  if (!res.ok) {
    let message
    try {
      message = (await res.json())?.error
    } catch {
      // A body that is not JSON carries no message of its own.
    }
    throw new RequestError(errorText(res.status, message), res.status)
  }
  if (res.status === 204) {
    return null
  }
  if ((res.headers.get('Content-Type') ?? '').includes('application/json')) {
    try {
      return await res.json()
    } catch {
      throw new RequestError(UNREADABLE_ANSWER, res.status)
    }
  }
  return res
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
function idSegment(id) {
  return encodeURIComponent(String(id))
}

function sendJSON(method, path, body) {
  return request(path, { method, body: JSON.stringify(body) })
}

export const categories = () => request('/categories')
export const createCategory = (body) => sendJSON('POST', '/categories', body)
export const updateCategory = (id, body) => sendJSON('PUT', `/categories/${idSegment(id)}`, body)
export const deleteCategory = (id) => request(`/categories/${idSegment(id)}`, { method: 'DELETE' })

export const transactions = (params) => request(`/transactions${buildQuery(params)}`)
export const transaction = (id) => request(`/transactions/${idSegment(id)}`)
export const createTxn = (body) => sendJSON('POST', '/transactions', body)
export const updateTxn = (id, body) => sendJSON('PUT', `/transactions/${idSegment(id)}`, body)
export const deleteTxn = (id) => request(`/transactions/${idSegment(id)}`, { method: 'DELETE' })

export const summary = (params) => request(`/statistics/summary${buildQuery(params)}`)
export const byCategory = (params) => request(`/statistics/by_category${buildQuery(params)}`)

// exportCsvUrl is the address of the CSV download; the browser opens it.
export const exportCsvUrl = (params) => `${API_BASE}/export/csv${buildQuery(params)}`
