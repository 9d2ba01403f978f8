// The stored texts of the date bounds as the server makes them in its zone:
// the day's midnight and its last whole second, each with the zone's offset
// at that instant (which differs within a day where daylight saving starts
// or ends).
const formats = new Map()

function wallClockMs(zone, ms) {
  if (!formats.has(zone)) {
    const options = { timeZone: zone, hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric' }
    formats.set(zone, new Intl.DateTimeFormat('en-US', { ...options, hour: 'numeric', minute: 'numeric', second: 'numeric' }))
  }
  const parts = Object.fromEntries(formats.get(zone).formatToParts(new Date(ms)).map((p) => [p.type, p.value]))
  return Date.UTC(parts.year, parts.month - 1, parts.day, parts.hour, parts.minute, parts.second)
}

// The zone's offset from UTC in minutes at the instant `ms`.
function offsetMinutes(zone, ms) {
  return (wallClockMs(zone, ms) - Math.floor(ms / 1000) * 1000) / 60000
}

// The offset of the wall-clock time `date`T`time` in `zone`.
export function localOffset(zone, date, time) {
  const wall = Date.parse(`${date}T${time}Z`)
  let instant = wall - offsetMinutes(zone, wall) * 60000
  instant = wall - offsetMinutes(zone, instant) * 60000
  return offsetText(offsetMinutes(zone, instant))
}

// "Z" or "+HH:MM" / "-HH:MM", as stored time text ends.
export function offsetText(minutes) {
  if (minutes === 0) return 'Z'
  const abs = Math.abs(minutes)
  const two = (n) => String(n).padStart(2, '0')
  return `${minutes < 0 ? '-' : '+'}${two(Math.floor(abs / 60))}:${two(abs % 60)}`
}

export const startText = (zone, date) => `${date}T00:00:00${localOffset(zone, date, '00:00:00')}`
export const endText = (zone, date) => `${date}T23:59:59${localOffset(zone, date, '23:59:59')}`
