import assert from 'node:assert/strict'
import { test } from 'node:test'
import { api, eventually, openBrowser, stampFirstRows, startApp } from './helpers.mjs'

// Script bytes (raw, as served) that the list view may load before its first
// row is drawn: Vue, the router, the API module and the list itself come to
// about 96 KB; the charting library alone is over 500 KB.
const FIRST_SCREEN_SCRIPT_BUDGET = 160_000

test('the list draws its first rows within the script budget; the chart code comes after them', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  await client.post('/api/transactions', {
    type: 'expense',
    amount: 3550,
    category_id: food.id,
    note: '午饭',
    happened_at: '2024-05-01T12:00:00+08:00',
  })

  const page = await openBrowser(t)
  await page.addInitScript(stampFirstRows)
  // Every script the page fetches, whenever it starts: [start, bytes, name].
  const scripts = () =>
    page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .filter((e) => new URL(e.name).pathname.endsWith('.js'))
        .map((e) => [e.startTime, e.decodedBodySize, new URL(e.name).pathname]),
    )

  await page.goto(`${base}/#/`)
  await eventually(() => page.evaluate(() => typeof window.__rowsAt), 'number')
  await page.waitForLoadState('networkidle')
  const rowsAt = await page.evaluate(() => window.__rowsAt)
  const before = (await scripts()).filter(([start]) => start < rowsAt)
  const bytes = before.reduce((sum, [, size]) => sum + size, 0)
  assert.ok(before.length > 0 && before.every(([, size]) => size > 0), JSON.stringify(before))
  assert.ok(
    bytes <= FIRST_SCREEN_SCRIPT_BUDGET,
    `${bytes} bytes of script before the first row (budget ${FIRST_SCREEN_SCRIPT_BUDGET}): ${JSON.stringify(before)}`,
  )

  // The charting library and the other views come after the first rows
  // (fetched in idle time or when opened), and the statistics view draws
  // with them.
  await page.getByRole('link', { name: '统计图' }).click()
  await page.getByRole('button', { name: '全部' }).click()
  await eventually(() => page.locator('.chart canvas').count(), 3, 10000)
  const all = await scripts()
  assert.ok(all.reduce((sum, [, size]) => sum + size, 0) > 500_000, 'the charting library was loaded')
})
