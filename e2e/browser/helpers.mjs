// Browser-side helpers for the end-to-end tests: a fresh executable per test
// (through the shared harness), Debian's Chromium through playwright-core,
// and a small JSON client for seeding data.
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import fs from 'node:fs'
import { after } from 'node:test'
import { chromium } from 'playwright-core'
import { startServer } from '../lib/server.mjs'

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

// startApp starts the real executable from a fresh directory (empty
// database) and stops it when the test ends.
export async function startApp(t) {
  const server = await startServer()
  t.after(() => server.stop())
  return server.url.replace(/\/$/, '')
}

// One Chromium per test file, started by the first test that needs it and
// closed after the file's last test; each test gets a fresh context of its
// own (its own storage, zone, width and scheme), so no test sees another's.
let chromiumOnce = null
after(async () => {
  if (chromiumOnce) await (await chromiumOnce).close()
})

// openBrowser opens a page in a fresh context with the browser's zone fixed
// and closes it when the test ends. Page errors fail the test at its end.
export async function openBrowser(t, { timezoneId = 'Asia/Shanghai', width = 1280, colorScheme = 'light' } = {}) {
  chromiumOnce ??= chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS })
  const context = await (await chromiumOnce).newContext({
    timezoneId,
    locale: 'zh-CN',
    acceptDownloads: true,
    viewport: { width, height: 900 },
    colorScheme,
  })
  const page = await context.newPage()
  const errors = []
  page.on('pageerror', (e) => errors.push(e.message))
  t.after(async () => {
    await context.close()
    if (errors.length > 0) {
      throw new Error(`errors in the page: ${errors.join('; ')}`)
    }
  })
  return page
}

// api is a JSON client for seeding and checking data behind the page's back.
export function api(base) {
  async function call(method, p, body) {
    const res = await fetch(base + p, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const text = await res.text()
    const data = text === '' ? null : JSON.parse(text)
    if (!res.ok) {
      throw new Error(`${method} ${p}: ${res.status} ${text}`)
    }
    return data
  }
  return {
    get: (p) => call('GET', p),
    post: (p, body) => call('POST', p, body),
    put: (p, body) => call('PUT', p, body),
    del: (p) => call('DELETE', p),
  }
}

// cellTexts reads the table body as rows of cell texts; the boxes that
// choose rows are no text.
export function cellTexts(page) {
  return page
    .locator('tbody tr')
    .evaluateAll((rows) =>
      rows.map((r) => [...r.cells].filter((c) => !c.classList.contains('pick')).map((c) => c.textContent.trim())),
    )
}

// recordDialogs answers every alert and confirm of the page and keeps their
// texts in order; confirms are accepted while `accept` is true.
export function recordDialogs(page) {
  const record = { texts: [], accept: true }
  page.on('dialog', async (d) => {
    record.texts.push(d.message())
    await (d.type() === 'confirm' && !record.accept ? d.dismiss() : d.accept())
  })
  return record
}

// eventually polls read() until its value deep-equals expected (the page
// updates when answers arrive) and fails with the last difference.
export async function eventually(read, expected, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const actual = await read()
    try {
      assert.deepStrictEqual(actual, expected)
      return actual
    } catch (e) {
      if (Date.now() > deadline) {
        throw e
      }
    }
    await new Promise((r) => setTimeout(r, 50))
  }
}

// apiRequests records the API requests the page sends, as "METHOD /path?query";
// the shell's own question about the database file is left out.
export function apiRequests(page) {
  const seen = []
  page.on('request', (r) => {
    const u = new URL(r.url())
    if (u.pathname.startsWith('/api/') && u.pathname !== '/api/health') {
      seen.push(`${r.method()} ${u.pathname}${u.search}`)
    }
  })
  return seen
}

// showFilters opens the list's folded filters (phones fold all but the
// search behind 筛选); on wide screens they are always shown.
export async function showFilters(page) {
  const toggle = page.getByRole('button', { name: /^筛选/ })
  if ((await toggle.isVisible()) && (await toggle.getAttribute('aria-expanded')) === 'false') {
    await toggle.click()
  }
}

// downloadOf clicks what starts a download and gives the download.
export async function downloadOf(page, locator) {
  const [download] = await Promise.all([page.waitForEvent('download'), locator.click()])
  return download
}

// The desktop and phone widths every view is tried at.
export const WIDTHS = [1280, 390]

// An init script (page.addInitScript(stampFirstRows)) that sets
// window.__rowsAt to the moment, in ms from navigation start, the first
// entry row is in the list's table, and window.__rowsPaintedAt to the end of
// the frame that first paints it (a task posted from that frame's
// animation callback runs once the frame is painted).
export function stampFirstRows() {
  new MutationObserver((_, observer) => {
    if (document.querySelector('tbody tr td + td')) {
      window.__rowsAt = performance.now()
      observer.disconnect()
      requestAnimationFrame(() => {
        const channel = new MessageChannel()
        channel.port1.onmessage = () => {
          window.__rowsPaintedAt = performance.now()
        }
        channel.port2.postMessage(null)
      })
    }
  }).observe(document, { childList: true, subtree: true })
}

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8')

// seriousFindings runs axe-core over the page as it stands and gives its
// critical and serious findings as "rule: selector (summary)" texts.
export async function seriousFindings(page) {
  if (!(await page.evaluate(() => 'axe' in window))) {
    // Evaluated through the browser's debugging channel, which the page's
    // content security policy (no inline scripts) does not govern.
    await page.evaluate(axeSource)
  }
  const violations = await page.evaluate(async () => (await window.axe.run()).violations)
  return violations
    .filter((v) => v.impact === 'critical' || v.impact === 'serious')
    .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')} (${n.failureSummary})`))
}
