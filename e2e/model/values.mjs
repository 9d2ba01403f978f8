// The random values the operations and checks draw: days that sit on month
// edges and on the days New York's clocks change, times at the ends of a
// day, offsets of other zones, amounts at the bounds, notes that a LIKE
// pattern or an SQL literal could get wrong.
import { localOffset } from './zone.mjs'

export const EDGE_DAYS = [
  '2024-01-01', '2024-01-31', '2024-02-29', '2024-03-01', '2024-03-09', '2024-03-10', '2024-03-11',
  '2024-03-31', '2024-04-01', '2024-06-30', '2024-07-01', '2024-10-31', '2024-11-02', '2024-11-03',
  '2024-11-04', '2024-12-31',
]
export const EDGE_TIMES = ['00:00:00', '00:59:59', '12:00:00', '23:00:00', '23:59:59']
export const FOREIGN_OFFSETS = ['+08:00', 'Z', '-05:00', '-04:00', '+05:30', '+14:00']
export const AMOUNT_CAP = 100000000000
const NOTE_PIECES = ['午饭', '咖啡 "拿铁"', "O'Brien", '100%', 'a_b', 'Coffee', 'COFFEE bean', '早餐', '路\\径', '']
export const NOTE_SEARCHES = ['coffee', 'COF', '%', '_', '"', "'", '拿铁', 'ee', '早', '0%', '\\', 'a_b', '无此备注']

const two = (n) => String(n).padStart(2, '0')

export function day(rng) {
  if (rng.chance(0.5)) return rng.pick(EDGE_DAYS)
  const month = rng.int(1, 12)
  return `2024-${two(month)}-${two(rng.int(1, new Date(Date.UTC(2024, month, 0)).getUTCDate()))}`
}

// A happened_at text: mostly with the server zone's offset at that time, as
// the client would send it, else with another zone's.
export function happenedAt(rng, zone, offsets = FOREIGN_OFFSETS) {
  const date = day(rng)
  const time = rng.chance(0.6) ? rng.pick(EDGE_TIMES) : `${two(rng.int(0, 23))}:${two(rng.int(0, 59))}:${two(rng.int(0, 59))}`
  const offset = rng.chance(0.6) ? localOffset(zone, date, time) : rng.pick(offsets)
  return `${date}T${time}${offset}`
}

export function amount(rng) {
  return rng.pick([1, AMOUNT_CAP, rng.int(1, 100000), rng.int(1, AMOUNT_CAP), 2500, 2500])
}

export function note(rng) {
  const count = rng.int(0, 3)
  return Array.from({ length: count }, () => rng.pick(NOTE_PIECES)).join(' ')
}
