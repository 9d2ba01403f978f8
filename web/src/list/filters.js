// The list's filters: as typed (texts, min and max in yuan), as the
// address's query holds them, and as the API's parameters.
import { parseAmountBound } from '../format/format'

export const FILTER_KEYS = ['type', 'category_id', 'start', 'end', 'q', 'min', 'max']

function queryText(value) {
  const text = Array.isArray(value) ? value[0] : value
  return typeof text === 'string' ? text : ''
}

// appliedFilter reads the filters an address's query names; absent ones
// are blank.
export function appliedFilter(query) {
  return Object.fromEntries(FILTER_KEYS.map((k) => [k, queryText(query[k])]))
}

// appliedPage reads the page an address's query names: 1 unless it is a
// whole number above 1.
export function appliedPage(query) {
  const n = Number.parseInt(queryText(query.page), 10)
  return Number.isInteger(n) && n > 1 ? n : 1
}

// queryKey gives what a query asks for as one comparable text.
export function queryKey(query) {
  return JSON.stringify([appliedFilter(query), appliedPage(query)])
}

// filterQuery gives the address's query for page p of the filters as
// edited: only the filters set, and the page past the first.
export function filterQuery(filter, p) {
  const query = {}
  for (const k of FILTER_KEYS) {
    if (filter[k] !== '' && filter[k] != null) {
      query[k] = String(filter[k])
    }
  }
  if (p > 1) {
    query.page = String(p)
  }
  return query
}

// filterParams turns the filters as typed into the API's parameters,
// amounts in fen, and says what is wrong with them: { params, error }, error
// null when nothing is. An amount not yet readable bounds nothing in params.
export function filterParams(f) {
  const min = parseAmountBound(f.min)
  const max = parseAmountBound(f.max)
  const params = {
    type: f.type,
    category_id: f.category_id,
    start: f.start,
    end: f.end,
    q: f.q.trim(),
    min_amount: min.fen ?? null,
    max_amount: max.fen ?? null,
  }
  return { params, error: rangeError(f) ?? boundsError(min, max) }
}

function rangeError({ start, end }) {
  return start && end && start > end ? '开始日期晚于结束日期' : null
}

function boundsError(min, max) {
  if (min.error) {
    return min.error.replace(/^金额/, '最小金额')
  }
  if (max.error) {
    return max.error.replace(/^金额/, '最大金额')
  }
  if (min.fen !== null && max.fen !== null && min.fen > max.fen) {
    return '最小金额不能大于最大金额'
  }
  return null
}
