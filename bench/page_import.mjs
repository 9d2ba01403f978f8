// Importing 100,000 rows through the page (goal ≤ 5 s, peak memory of the
// page ≤ 300 MB), beside the API import alone in the same run. The file is
// a CSV in this program's own export layout. The page's time runs from the
// moment the file is picked, through the preview and the click on 导入 N
// 条流水 (made as soon as the button can be pressed), to the list showing
// "已导入 N 条流水…". The page's memory, held against the goal: the peak
// resident memory (VmHWM in /proc, reset before each run) of the browser's
// largest renderer process, which counts the file's bytes, blobs and the
// DOM beside the JS heap. Beside it the largest JSHeapUsedSize (CDP
// Performance.getMetrics, sampled every 50 ms): the page's thread answers
// between its tasks, so a text that lives within one task is missed.
// The API import alone is the same bytes POSTed to /api/import; beside it,
// the page's two requests (preview, then import) made straight by fetch.
// Each run starts a fresh server with an empty ledger. Median, min and max
// of RUNS runs (default 3).
//
//   (cd e2e && npm ci)    # once: playwright-core
//   unshare -n bash -c 'ip link set lo up; node bench/page_import.mjs'   # MAVREL_EXE=… for another build
//
// Uses port 18080: run it in a private network namespace as above.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { openBrowser } from '../e2e/browser/helpers.mjs'
import { startServer } from '../e2e/lib/server.mjs'

const RUNS = Number(process.env.RUNS ?? 3)
const ROWS = Number(process.env.ROWS ?? 100_000)
const GOAL_MS = 5000
const GOAL_MB = 300

// A test context of our own: what openBrowser leaves to clean up runs at the
// end.
const cleanups = []
const t = { after: (fn) => cleanups.push(fn) }

// ROWS entries over 2024 in the export's columns: 20 categories (every
// fifth an income one), notes unlike each other.
function ownCsv(rows) {
  const lines = ['ID,类型,金额(元),分类,备注,发生时间,创建时间']
  const start = Date.UTC(2024, 0, 1)
  for (let i = 1; i <= rows; i++) {
    const income = i % 5 === 0
    const at = new Date(start + Math.floor((i * 365 * 86400) / rows) * 1000).toISOString()
    const when = `${at.slice(0, 10)} ${at.slice(11, 19)}`
    const yuan = ((100 + ((i * 7919) % 500000)) / 100).toFixed(2)
    const category = income ? `收入类${i % 4}` : `支出类${i % 16}`
    lines.push(`${i},${income ? '收入' : '支出'},${yuan},${category},第 ${i} 笔 午饭,${when},${when}`)
  }
  return new TextEncoder().encode(lines.join('\n') + '\n')
}

async function apiTime(base, bytes, paths) {
  const from = performance.now()
  for (const p of paths) {
    const res = await fetch(base + p, {
      method: 'POST',
      body: bytes,
      headers: { 'Content-Type': 'text/csv; charset=utf-8' },
    })
    const body = await res.json()
    if (!res.ok) throw new Error(`${p}: ${res.status} ${JSON.stringify(body)}`)
  }
  return performance.now() - from
}

// Watches the page: the moment of the pick, a click on the import button as
// soon as it can be pressed, and the moment the list shows the result.
function watchImport(rows) {
  const label = `导入 ${rows} 条流水`
  window.__pickedAt = undefined
  window.__doneAt = undefined
  // When each step of the page's progress first shows, and the click.
  window.__steps = {}
  document
    .querySelector('input[type=file]')
    .addEventListener('change', () => (window.__pickedAt = performance.now()), {
      capture: true,
    })
  new MutationObserver(() => {
    const step = document.querySelector('.stages [aria-current=step]')?.textContent.replace('…', '')
    if (step) window.__steps[step] ??= performance.now()
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === label)
    if (button && !button.disabled && !button.dataset.clicked) {
      button.dataset.clicked = '1'
      window.__steps['点击导入'] = performance.now()
      button.click()
    }
    if (location.hash === '#/') window.__steps['列表'] ??= performance.now()
    if (location.hash === '#/' && document.body.textContent.includes(`已导入 ${rows} 条流水`)) {
      window.__doneAt ??= performance.now()
    }
  }).observe(document.body, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
  })
}

// The peak resident memory of each renderer process of the browser since
// the last reset, in MB; reset with `reset`.
async function rendererPeaks(browserCdp, reset) {
  const { processInfo } = await browserCdp.send('SystemInfo.getProcessInfo')
  const peaks = []
  for (const { id } of processInfo.filter((p) => p.type === 'renderer')) {
    if (reset) fs.writeFileSync(`/proc/${id}/clear_refs`, '5')
    const hwm = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${id}/status`, 'utf8'))
    peaks.push(Number(hwm[1]) / 1e3)
  }
  return peaks
}

async function pageRun(page, cdp, browserCdp, base, csvPath) {
  await page.goto(`${base}/#/import`)
  await page.reload()
  await page.getByLabel('选择文件').waitFor()
  await page.evaluate(watchImport, ROWS)
  await cdp.send('HeapProfiler.collectGarbage')
  await rendererPeaks(browserCdp, true)
  let peak = 0
  let sampling = true
  const sampler = (async () => {
    while (sampling) {
      const { metrics } = await cdp.send('Performance.getMetrics')
      peak = Math.max(peak, metrics.find((m) => m.name === 'JSHeapUsedSize').value)
      await new Promise((resolve) => setTimeout(resolve, 50))
    }
  })()
  try {
    await page.getByLabel('选择文件').setInputFiles(csvPath)
    await page.waitForFunction(() => window.__doneAt !== undefined, null, {
      timeout: 120_000,
      polling: 50,
    })
  } finally {
    sampling = false
    await sampler
  }
  const { ms, steps } = await page.evaluate(() => ({
    ms: window.__doneAt - window.__pickedAt,
    steps: Object.entries(window.__steps).map(
      ([step, at]) => `${step} ${(at - window.__pickedAt).toFixed(0)}`,
    ),
  }))
  const rss = Math.max(...(await rendererPeaks(browserCdp, false)))
  console.log(`  page run: ${ms.toFixed(0)} ms; from the pick, ms: ${steps.join(', ')}`)
  return { ms, mb: peak / 1e6, rss }
}

const summary = (values, digits = 0) => {
  const sorted = [...values].sort((a, b) => a - b)
  const at = (q) => sorted[Math.floor(q * (sorted.length - 1))].toFixed(digits)
  return {
    median: at(0.5),
    text: `median ${at(0.5)} (min ${at(0)}, max ${at(1)})`,
  }
}

// The file is picked from the disk, as a person picks it: a buffer handed
// to setInputFiles would be carried into the page as text first.
const bytes = ownCsv(ROWS)
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-page-import-'))
const csvPath = path.join(folder, '流水.csv')
fs.writeFileSync(csvPath, bytes)
const page = await openBrowser(t)
const cdp = await page.context().newCDPSession(page)
await cdp.send('Performance.enable')
const browserCdp = await page.context().browser().newBrowserCDPSession()
const results = { page: [], mb: [], rss: [], api: [], both: [] }
const importPath = '/api/import?create_categories=1&skip_duplicates=1'
const previewPath = '/api/import/preview?create_categories=1&skip_duplicates=1'
try {
  for (let i = 0; i < RUNS; i++) {
    for (const [key, paths] of [
      ['api', [importPath]],
      ['both', [previewPath, importPath]],
    ]) {
      const server = await startServer()
      try {
        results[key].push(await apiTime(server.url.replace(/\/$/, ''), bytes, paths))
      } finally {
        await server.stop()
      }
    }
    const server = await startServer()
    try {
      const run = await pageRun(page, cdp, browserCdp, server.url.replace(/\/$/, ''), csvPath)
      results.page.push(run.ms)
      results.mb.push(run.mb)
      results.rss.push(run.rss)
    } finally {
      await server.stop()
    }
  }
  const p = summary(results.page)
  const m = summary(results.mb)
  console.log(`${ROWS} rows (${(bytes.length / 1e6).toFixed(1)} MB CSV), ${RUNS} runs, ms:`)
  console.log(`  page, pick to the list's result line: measured ${p.median} vs goal ${GOAL_MS} (${p.text})`)
  console.log(`  API import alone (floor):            ${summary(results.api).text}`)
  console.log(`  API preview + import (the page's requests): ${summary(results.both).text}`)
  const r = summary(results.rss)
  console.log(
    `  renderer's peak resident memory (VmHWM): measured ${r.median} MB vs goal ${GOAL_MB} MB (${r.text})`,
  )
  console.log(`  page's largest JSHeapUsedSize sampled: ${m.text} MB`)
} finally {
  for (const fn of cleanups.reverse()) await fn()
  fs.rmSync(folder, { recursive: true, force: true })
}
