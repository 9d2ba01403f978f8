// Loads the page twice in Chromium (one profile, so one HTTP cache) and
// prints what each load fetched over the network: on the second load the
// page should be revalidated (304) and nothing else fetched.
//
//   node bench/second_load.mjs http://127.0.0.1:18080/
//
// Uses the end-to-end suites' playwright-core (npm ci in e2e/) and
// /usr/bin/chromium.
import fs from 'node:fs'
import { createRequire } from 'node:module'
import os from 'node:os'
import path from 'node:path'

const require = createRequire(new URL('../e2e/package.json', import.meta.url))
const { chromium } = require('playwright-core')

const url = process.argv[2] ?? 'http://127.0.0.1:18080/'
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-second-load-'))
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
})
try {
  const page = context.pages()[0] ?? (await context.newPage())
  const cdp = await context.newCDPSession(page)
  await cdp.send('Network.enable')
  let fetched = []
  const cached = new Set()
  cdp.on('Network.requestServedFromCache', (e) => cached.add(e.requestId))
  cdp.on('Network.responseReceived', (e) => {
    if (e.response.url.startsWith('data:')) return
    fetched.push({ id: e.requestId, url: e.response.url, status: e.response.status,
      encoding: e.response.headers['content-encoding'] ?? e.response.headers['Content-Encoding'] ?? 'identity',
      fromCache: e.response.fromDiskCache || e.response.fromPrefetchCache })
  })
  // The status on the wire: a revalidated copy shows as its cached 200
  // in responseReceived, the 304 only here.
  const wireStatus = new Map()
  cdp.on('Network.responseReceivedExtraInfo', (e) => wireStatus.set(e.requestId, e.statusCode))
  const sizes = new Map()
  cdp.on('Network.loadingFinished', (e) => sizes.set(e.requestId, e.encodedDataLength))
  for (const load of ['first', 'second']) {
    fetched = []
    await page.goto(url, { waitUntil: 'networkidle' })
    console.log(`  ${load} load:`)
    for (const r of fetched) {
      const status = wireStatus.get(r.id) ?? r.status
      const where = r.fromCache || cached.has(r.id) ? 'from the cache' : `${status} over the wire`
      const bytes = sizes.get(r.id) ?? 0
      console.log(`    ${r.url.replace(url, '/')}: ${where}, ${r.encoding}, ${bytes} B transferred`)
    }
  }
} finally {
  await context.close()
  fs.rmSync(profile, { recursive: true, force: true })
}
