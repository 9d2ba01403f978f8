// Reading a WeChat .xlsx bill of 20,000 rows in the import page (goal
// ≤ 2 s), beside the same bill picked as CSV: from the moment the file is
// picked to the moment the page is done reading it and hands it to the
// server's check. Median, min and max of RUNS runs (default 5).
//
//   (cd e2e && npm ci)    # once: playwright-core
//   unshare -n bash -c 'ip link set lo up; node bench/xlsx_read.mjs'   # MAVREL_EXE=… for another build
//
// Uses port 18080: run it in a private network namespace as above.
import { openBrowser } from '../e2e/browser/helpers.mjs'
import { startServer } from '../e2e/lib/server.mjs'
import { wechatBillRows, xlsxBytes } from '../web/src/testing/xlsxFixture.js'

const RUNS = Number(process.env.RUNS ?? 5)
const ROWS = 20_000

// A test context of our own: what openBrowser and the server leave to clean
// up runs at the end.
const cleanups = []
const t = { after: (fn) => cleanups.push(fn) }

async function readTime(page, base, name, mimeType, bytes) {
  await page.goto(`${base}/#/import`)
  await page.reload()
  await page
    .getByLabel('选择文件')
    .evaluate((input) =>
      input.addEventListener('change', () => (window.__pickedAt = performance.now()), { capture: true }),
    )
  await page.evaluate(() => {
    window.__readAt = undefined
    new MutationObserver(() => {
      if (document.querySelector('.stages [aria-current=step]')?.textContent.startsWith('检查')) {
        window.__readAt ??= performance.now()
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true })
  })
  await page.getByLabel('选择文件').setInputFiles({ name, mimeType, buffer: Buffer.from(bytes) })
  await page.waitForFunction(() => window.__readAt !== undefined, null, { timeout: 60_000 })
  return page.evaluate(() => window.__readAt - window.__pickedAt)
}

const summary = (ms) => {
  const sorted = [...ms].sort((a, b) => a - b)
  const at = (q) => sorted[Math.floor(q * (sorted.length - 1))].toFixed(0)
  return `median ${at(0.5)} ms (min ${at(0)}, max ${at(1)})`
}

// The same rows as WeChat's CSV bill.
const csvText = (rows) =>
  rows.map((r) => r.map((c) => (/[",\n]/.test(c) ? `"${c.replaceAll('"', '""')}"` : c)).join(',')).join('\n')

const server = await startServer()
try {
  const base = server.url.replace(/\/$/, '')
  const page = await openBrowser(t)
  const rows = wechatBillRows(ROWS)
  const files = [
    ['.xlsx', '微信支付账单.xlsx', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', xlsxBytes(rows)],
    ['.csv (floor)', '微信支付账单.csv', 'text/csv', new TextEncoder().encode(csvText(rows))],
  ]
  for (const [label, name, type, bytes] of files) {
    const ms = []
    for (let i = 0; i < RUNS; i++) ms.push(await readTime(page, base, name, type, bytes))
    console.log(`${ROWS} rows as ${label}: ${summary(ms)}`)
  }
} finally {
  for (const fn of cleanups.reverse()) await fn()
  await server.stop()
}
