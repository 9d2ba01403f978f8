import assert from 'node:assert/strict'
import { test } from 'node:test'
import { launch, startServer } from '../lib/server.mjs'
import { WIDTHS, api, cellTexts, eventually, openBrowser, recordDialogs, showFilters, startApp } from './helpers.mjs'

const UNREACHABLE = '无法连接 Mavrel，请确认程序仍在运行'
const caption = (page) => page.locator('.pager .muted').textContent()
const alertText = (page) => page.getByRole('alert').textContent()
// The code the page fetches after its first screen, by the start of its
// file names.
const LATER_CHUNKS = ['TransactionFormView-', 'CategoryManageView-', 'StatisticsView-', 'echarts-']
async function laterChunksFetched(page) {
  const names = await page.evaluate(() =>
    performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.split('/').pop()),
  )
  return LATER_CHUNKS.every((chunk) => names.some((n) => n.startsWith(chunk) && n.endsWith('.js')))
}

// Starts the same executable again over the same database, waits until it
// answers and gives its handle; stopped when the test ends.
async function restart(t, server, base) {
  const proc = launch(server.exe)
  t.after(async () => {
    proc.child.kill('SIGINT')
    await proc.exited
  })
  await eventually(
    () => fetch(`${base}/api/categories`).then((r) => r.status, () => 'down'),
    200,
    10000,
  )
  return proc
}

for (const width of WIDTHS) {
  test(`with the server gone every view says so and keeps what it shows (${width} px)`, async (t) => {
    const server = await startServer()
    t.after(() => server.stop())
    const base = server.url.replace(/\/$/, '')
    const client = api(base)
    const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
    for (let day = 1; day <= 16; day++) {
      await client.post('/api/transactions', {
        type: 'expense',
        amount: day * 100,
        category_id: food.id,
        note: `第 ${day} 笔`,
        happened_at: `2024-05-${String(day).padStart(2, '0')}T10:00:00+08:00`,
      })
    }
    const page = await openBrowser(t, { width })
    const dialogs = recordDialogs(page)
    await page.goto(`${base}/#/`)
    await eventually(() => caption(page), '第 1 / 2 页（共 16 条）')
    await page.getByText('第 16 笔').waitFor()
    // A page left open has fetched the code of every view by now.
    await eventually(() => laterChunksFetched(page), true)
    await server.stop()

    // Querying and paging keep the rows and say why nothing changed.
    await page.getByRole('button', { name: '查询' }).click()
    await eventually(() => alertText(page), UNREACHABLE)
    await page.getByRole('button', { name: '下一页' }).click()
    await eventually(() => alertText(page), UNREACHABLE)
    assert.equal(await page.getByText('第 16 笔').count(), 1)
    assert.equal(await caption(page), '第 1 / 2 页（共 16 条）')

    // Deleting asks, then says the server is gone; the row stays.
    await page.getByRole('button', { name: '删', exact: true }).first().click()
    await eventually(() => dialogs.texts, ['确认删除该笔流水？', UNREACHABLE])
    assert.equal(await page.getByText('第 16 笔').count(), 1)

    // 改 gives the reason, not an empty form whose 保存 asks for a category;
    // 保存 tries again and sends nothing while the server is gone.
    await page.getByRole('button', { name: '改', exact: true }).first().click()
    await eventually(() => alertText(page), UNREACHABLE)
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => alertText(page), UNREACHABLE)

    // Statistics: the reason, and no zeros pretending to be figures.
    await page.getByRole('link', { name: '统计图' }).click()
    await eventually(() => alertText(page), UNREACHABLE)
    assert.equal(await page.locator('.stat-box').count(), 0)

    // Once the server is back the next action goes through.
    await restart(t, server, base)
    await page.goBack()
    await eventually(() => page.getByPlaceholder('0.00').inputValue(), '16.00')
    assert.equal(await page.getByRole('alert').count(), 0)
    await page.getByPlaceholder('0.00').fill('17')
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => page.url(), `${base}/#/`)
    await eventually(() => page.getByText('- ¥17.00').count(), 1)
    assert.equal((await client.get('/api/transactions/16')).amount, 1700)
  })
}

test('a list first opened without the server recovers on the next query', async (t) => {
  const server = await startServer()
  t.after(() => server.stop())
  const base = server.url.replace(/\/$/, '')
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  await client.post('/api/transactions', {
    type: 'expense',
    amount: 500,
    category_id: food.id,
    note: '',
    happened_at: '2024-05-01T10:00:00+08:00',
  })
  const page = await openBrowser(t)
  await page.goto(`${base}/#/statistics`)
  await page.getByRole('button', { name: '全部' }).click()
  await eventually(() => page.locator('.stat-box .v').last().textContent(), '1')
  await server.stop()
  await page.getByRole('link', { name: '流水账本' }).click()
  await eventually(() => alertText(page), UNREACHABLE)
  // Nothing has loaded: no claim that there are no entries.
  assert.equal(await page.getByText('暂无流水').count(), 0)

  await restart(t, server, base)
  await page.getByRole('button', { name: '查询' }).click()
  await eventually(() => caption(page), '第 1 / 1 页（共 1 条）')
  assert.equal(await page.getByRole('alert').count(), 0)
  // The category names are fetched again too.
  await eventually(() => cellTexts(page).then((rows) => rows[0].slice(2, 4)), ['- ¥5.00', '餐饮'])
})

test('a view whose code cannot be fetched says the server is gone', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t)
  await page.route(/StatisticsView-[^/]*\.js$/, (route) => route.abort())
  await page.goto(`${base}/#/`)
  await page.getByText('暂无流水，点击右上角「记一笔」开始').waitFor()
  await page.getByRole('link', { name: '统计图' }).click()
  await eventually(() => page.getByRole('status').textContent(), UNREACHABLE)
  assert.equal(page.url(), `${base}/#/`)
})

for (const width of WIDTHS) {
  test(`while the server is away the page asks again by itself and reloads what it shows (${width} px)`, async (t) => {
    const server = await startServer()
    t.after(() => server.stop())
    const base = server.url.replace(/\/$/, '')
    const client = api(base)
    const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
    for (let day = 1; day <= 16; day++) {
      await client.post('/api/transactions', {
        type: 'expense',
        amount: day * 100,
        category_id: food.id,
        note: `第 ${day} 笔`,
        happened_at: `2024-05-${String(day).padStart(2, '0')}T10:00:00+08:00`,
      })
    }
    const page = await openBrowser(t, { width })
    const checks = []
    page.on('request', (r) => {
      if (new URL(r.url()).pathname === '/api/health') checks.push(Date.now())
    })
    await page.goto(`${base}/#/?page=2`)
    await eventually(() => caption(page), '第 2 / 2 页（共 16 条）')
    await eventually(() => laterChunksFetched(page), true)
    await page.getByLabel('搜索备注').fill('笔')
    await server.stop()

    // A preset pressed now does not show its dates over the rows of another
    // range.
    await showFilters(page)
    await page.getByRole('button', { name: '本月' }).click()
    await eventually(() => alertText(page), UNREACHABLE)
    assert.equal(await page.getByLabel('开始日期').inputValue(), '')
    assert.deepEqual(await page.locator('.presets [aria-pressed=true]').allTextContents(), ['全部'])
    assert.equal(await caption(page), '第 2 / 2 页（共 16 条）')

    // The page asks every 3 s; once the server answers, the message goes
    // and the rows come again with nothing pressed. The page and the text
    // typed stay.
    const startedAt = Date.now()
    await eventually(() => checks.filter((at) => at >= startedAt).length >= 2, true, 10000)
    const gaps = checks.filter((at) => at >= startedAt).map((at, i, all) => (i === 0 ? 3000 : at - all[i - 1]))
    assert.ok(gaps.every((gap) => gap >= 2500), JSON.stringify(gaps))
    let proc = await restart(t, server, base)
    await eventually(() => page.getByRole('alert').count(), 0, 8000)
    assert.equal(await caption(page), '第 2 / 2 页（共 16 条）')
    assert.equal(await page.getByLabel('搜索备注').inputValue(), '笔')

    // A form opened while the server is away fills its category and time
    // as soon as it answers, keeping the amount typed.
    proc.child.kill('SIGINT')
    await proc.exited
    await page.getByRole('link', { name: '记一笔' }).click()
    await eventually(() => alertText(page), UNREACHABLE)
    await page.getByPlaceholder('0.00').fill('42')
    assert.equal(await page.locator('#txn-time').inputValue(), '')
    proc = await restart(t, server, base)
    await eventually(() => page.locator('#txn-category').inputValue(), String(food.id), 8000)
    assert.notEqual(await page.locator('#txn-time').inputValue(), '')
    assert.equal(await page.getByPlaceholder('0.00').inputValue(), '42')
    assert.equal(await page.getByRole('alert').count(), 0)
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => client.get('/api/transactions?size=1').then((r) => r.total), 17)
  })
}
