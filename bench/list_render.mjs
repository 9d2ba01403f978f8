// Time to the list view's first rows in Chromium at 40 entries: on a page
// load (DOMContentLoaded, load, rows drawn) and on a link click from the
// statistics view back to the list. Prints medians of five runs.
//
//   (cd e2e && npm ci)                 # once: playwright-core
//   unshare -n bash -c 'ip link set lo up; node bench/list_render.mjs'
//   MAVREL_EXE=path/to/mavrel node bench/list_render.mjs
//
// Runs the real executable (build/mavrel) through the browser tests' harness
// and Debian's /usr/bin/chromium. Uses port 18080: run it in a private
// network namespace as above, or with nothing else listening there.
import { api, eventually, openBrowser, stampFirstRows, startApp } from '../e2e/browser/helpers.mjs'

const RUNS = 5

// The harness expects a test context; here cleanups run when the script ends.
const cleanups = []
const context = { after: (fn) => cleanups.push(fn) }

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)]
const ms = (values) => median(values).toFixed(1)

try {
  const base = await startApp(context)
  const client = api(base)
  const cat = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  for (let i = 0; i < 40; i++) {
    await client.post('/api/transactions', {
      type: 'expense',
      amount: 100 + i,
      category_id: cat.id,
      note: `第 ${i} 笔`,
      happened_at: '2024-05-01T12:00:00+08:00',
    })
  }
  const page = await openBrowser(context)
  await page.addInitScript(stampFirstRows)
  const runs = []
  for (let i = 0; i < RUNS; i++) {
    await page.goto(`${base}/?run=${i}#/`)
    await eventually(() => page.evaluate(() => typeof window.__rowsAt), 'number')
    runs.push(
      await page.evaluate(() => {
        const nav = performance.getEntriesByType('navigation')[0]
        return { domContentLoaded: nav.domContentLoadedEventEnd, load: nav.loadEventEnd, rows: window.__rowsAt }
      }),
    )
  }
  // In-page navigation: from the statistics view back to the list.
  const inPage = []
  for (let i = 0; i < RUNS; i++) {
    await page.getByRole('link', { name: '统计图' }).click()
    await eventually(() => page.locator('h2').textContent(), '统计图')
    inPage.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const t0 = performance.now()
            new MutationObserver((_, observer) => {
              if (document.querySelector('tbody tr td + td')) {
                observer.disconnect()
                resolve(performance.now() - t0)
              }
            }).observe(document, { childList: true, subtree: true })
            document.querySelector('.top-nav a[href="#/"]').click()
          }),
      ),
    )
  }
  console.log(
    `list view, page load, median of ${RUNS} (ms): DOMContentLoaded ${ms(runs.map((r) => r.domContentLoaded))}, ` +
      `load ${ms(runs.map((r) => r.load))}, 15 rows drawn ${ms(runs.map((r) => r.rows))}`,
  )
  console.log(`list view, link click to 15 rows drawn, median of ${RUNS} (ms): ${ms(inPage)}`)
} finally {
  for (const fn of cleanups.reverse()) await fn()
}
