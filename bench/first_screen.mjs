// The first screen in Debian's Chromium at 100,000 entries, for each
// executable side by side: navigation start to the list's first rows with a
// fresh profile (cold: in the table, and painted) and again in the same
// browser (warm); the statistics view's first opening, by its link from the
// settled list and by its link the moment the list's rows are in, before any
// chart code has loaded (click to both charts drawn), and directly in a
// fresh profile (navigation start to both charts drawn, every chunk's load
// included). Median, min and max of RUNS runs (default 10).
//
//   (cd e2e && npm ci)    # once: playwright-core
//   unshare -n bash -c 'ip link set lo up; node bench/first_screen.mjs [label=]exe ...'
//
// With no argument it measures build/mavrel. bench/first_screen.sh builds an
// older commit's executable too and runs this with both. Needs the sqlite3
// shell. Uses port 18080: run it in a private network namespace as above.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { eventually, openBrowser, stampFirstRows } from '../e2e/browser/helpers.mjs'
import { executable, startServer } from '../e2e/lib/server.mjs'

const RUNS = Number(process.env.RUNS ?? 10)
const ENTRIES = 100_000

const builds = (process.argv.length > 2 ? process.argv.slice(2) : [executable()]).map((arg) => {
  const [label, exe] = arg.includes('=') ? arg.split('=', 2) : [path.relative(process.cwd(), arg), arg]
  return { label, exe: path.resolve(exe) }
})

// The helpers expect a test context; here each scope runs its cleanups.
async function scoped(body) {
  const cleanups = []
  try {
    return await body({ after: (fn) => cleanups.push(fn) })
  } finally {
    for (const fn of cleanups.reverse()) await fn()
  }
}

// A database of ENTRIES entries over 20 categories, one every quarter hour
// back from now, so that this month (the statistics view's first range) has
// entries: the first build makes the schema, the sqlite3 shell fills it in
// one statement.
async function seedDatabase() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-first-screen-'))
  const server = await startServer({ from: builds[0].exe })
  await server.stop()
  const db = path.join(dir, 'mavrel.db')
  fs.copyFileSync(server.dbPath, db)
  execFileSync('sqlite3', [db], {
    input: `
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end, value, '',
         '2024-01-01T00:00:00+08:00', '2024-01-01T00:00:00+08:00'
  from generate_series(1, 20);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when value % 7 = 0 then 'income' else 'expense' end,
         100 + value % 50000, 1 + value % 20,
         case when value % 3 = 0 then '午饭' else '' end,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', 'now', '-' || (value * 900) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from generate_series(1, ${ENTRIES});
`,
  })
  return { db, remove: () => fs.rmSync(dir, { recursive: true, force: true }) }
}

// Stamps window.__chartsAt at the frame after every chart (two in older
// builds, three with the trend) has its canvas, in milliseconds from
// navigation start. stampFirstRows stamps window.__rowsAt alike.
function stampFirstCharts() {
  new MutationObserver((_, observer) => {
    const charts = document.querySelectorAll('.chart').length
    if (charts >= 2 && document.querySelectorAll('.chart canvas').length >= charts) {
      observer.disconnect()
      requestAnimationFrame(() => {
        window.__chartsAt = performance.now()
      })
    }
  }).observe(document, { childList: true, subtree: true })
}

// The stamp `name` once set, after opening `url` (null: where the page is).
async function stampedMs(page, url, name) {
  if (url !== null) await page.goto(url)
  await eventually(() => page.evaluate((n) => typeof window[n], name), 'number', 30000)
  return page.evaluate((n) => window[n], name)
}

// Clicks the statistics link and stamps window.__clickedAt; stampFirstCharts
// stamps when the charts are drawn.
function clickStatistics() {
  window.__clickedAt = performance.now()
  document.querySelector('.top-nav a[href="#/statistics"]').click()
}

// Clicks the statistics link the moment the list's first rows are in,
// before the page has fetched any chart code.
function clickStatisticsOnFirstRows() {
  new MutationObserver((_, observer) => {
    if (!document.querySelector('tbody tr td + td')) return
    observer.disconnect()
    window.__clickedAt = performance.now()
    document.querySelector('.top-nav a[href="#/statistics"]').click()
  }).observe(document, { childList: true, subtree: true })
}

// Milliseconds from the click to the charts drawn.
async function clickToChartsMs(page) {
  const drawn = await stampedMs(page, null, '__chartsAt')
  return drawn - (await page.evaluate(() => window.__clickedAt))
}

// One run, three fresh profiles. The first opens the list (cold), waits
// until the page has settled as a person would before a click, opens the
// statistics view by its link, then opens the list again (warm). The second
// clicks the statistics link as soon as the list's rows are in, so that the
// chart code loads on the way. The third opens the statistics view
// directly: everything it needs loads on the way.
async function measureOnce(base) {
  const list = await scoped(async (context) => {
    const page = await openBrowser(context)
    await page.addInitScript(stampFirstRows)
    await page.addInitScript(stampFirstCharts)
    const cold = await stampedMs(page, `${base}/#/`, '__rowsAt')
    const coldPainted = await stampedMs(page, null, '__rowsPaintedAt')
    await page.waitForLoadState('networkidle')
    await page.evaluate(clickStatistics)
    const charts = await clickToChartsMs(page)
    await page.goto('about:blank')
    const warm = await stampedMs(page, `${base}/#/`, '__rowsAt')
    return { cold, coldPainted, warm, charts }
  })
  const early = await scoped(async (context) => {
    const page = await openBrowser(context)
    await page.addInitScript(clickStatisticsOnFirstRows)
    await page.addInitScript(stampFirstCharts)
    await page.goto(`${base}/#/`)
    return clickToChartsMs(page)
  })
  const direct = await scoped(async (context) => {
    const page = await openBrowser(context)
    await page.addInitScript(stampFirstCharts)
    return stampedMs(page, `${base}/#/statistics`, '__chartsAt')
  })
  return { ...list, early, direct }
}

const stats = (values) => {
  const sorted = values.slice().sort((a, b) => a - b)
  const mid = sorted.length / 2
  const median = sorted.length % 2 ? sorted[Math.floor(mid)] : (sorted[mid - 1] + sorted[mid]) / 2
  return `${median.toFixed(0)} (${sorted[0].toFixed(0)}–${sorted.at(-1).toFixed(0)})`
}

// Runs alternate between the builds, so that other load on the machine
// touches each alike; each run starts its server afresh.
async function measure(build) {
  const server = await startServer({ from: build.exe, database: seed.db })
  try {
    return await measureOnce(server.url.replace(/\/$/, ''))
  } finally {
    await server.stop()
  }
}

// Figures taken on a busy machine say little: the load is printed beside them.
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ')
const loadAtStart = load()
const seed = await seedDatabase()
try {
  const runs = new Map(builds.map((b) => [b, []]))
  for (const build of builds) await measure(build) // untimed: warms the files and the browser
  for (let i = 0; i < RUNS; i++) {
    for (const build of builds) runs.get(build).push(await measure(build))
  }
  const columns = [
    ['cold', 'list, cold'],
    ['coldPainted', 'cold, painted'],
    ['warm', 'list, warm'],
    ['charts', 'charts, by link'],
    ['early', 'charts, at once'],
    ['direct', 'charts, opened'],
  ]
  console.log(`${ENTRIES} entries, ${RUNS} runs each; median (min–max) in ms`)
  console.log(`load average (1, 5, 15 min): ${loadAtStart} at the start, ${load()} at the end`)
  console.log('goals: list cold <= 300, list warm <= 150, charts (by link, at once) <= 300')
  const width = Math.max(...builds.map((b) => b.label.length), 5)
  console.log(['build'.padEnd(width), ...columns.map(([, title]) => title.padStart(16))].join('  '))
  for (const [build, list] of runs) {
    const cells = columns.map(([key]) => stats(list.map((r) => r[key])).padStart(16))
    console.log([build.label.padEnd(width), ...cells].join('  '))
  }
} finally {
  seed.remove()
}
