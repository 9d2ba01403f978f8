import assert from 'node:assert/strict'
import fs from 'node:fs'
import { test } from 'node:test'
import { startServer } from '../lib/server.mjs'
import {
  WIDTHS,
  api,
  apiRequests,
  cellTexts,
  downloadOf,
  eventually,
  recordDialogs,
  openBrowser,
  showFilters,
  startApp,
} from './helpers.mjs'

const caption = (page) => page.locator('.pager .muted').textContent()
const pagerState = (page) =>
  Promise.all([
    caption(page),
    page.getByRole('button', { name: '上一页' }).isDisabled(),
    page.getByRole('button', { name: '下一页' }).isDisabled(),
  ])
const amountField = (page) => page.getByPlaceholder('0.00')
const timeField = (page) => page.locator('.form input[type=datetime-local]')
const errorText = (page) => page.locator('.form .error').textContent()

async function seedCategories(client) {
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  const travel = await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  return { food, travel, pay }
}

function entry(category, amount, happenedAt, note = '') {
  return { type: category.type, amount, category_id: category.id, note, happened_at: happenedAt }
}

test('entries recorded through the form show in the list', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const { food, travel, pay } = await seedCategories(client)
  const page = await openBrowser(t)

  await page.goto(base)
  await eventually(() => page.url(), `${base}/#/`)
  await eventually(() => cellTexts(page), [['暂无流水，点击右上角「记一笔」开始']])
  assert.deepEqual(await pagerState(page), ['第 1 / 1 页（共 0 条）', true, true])

  await page.getByRole('button', { name: '＋ 记一笔', exact: true }).click()
  await eventually(() => page.locator('h2').textContent(), '记一笔')
  assert.equal(await page.locator('.seg button.active').textContent(), '支出')
  await eventually(() => page.locator('.form select').inputValue(), String(food.id))
  assert.deepEqual(await page.locator('.form select option').allTextContents(), ['餐饮', '交通'])
  assert.match(await timeField(page).inputValue(), /^\d{4}-\d\d-\d\dT\d\d:\d\d$/)

  await page.locator('.form select').selectOption(String(travel.id))
  await page.getByPlaceholder('可选').fill('地铁, "早高峰"')
  await timeField(page).fill('2024-05-01T08:30')
  await amountField(page).fill('12.35')
  // Enter in a field saves.
  await amountField(page).press('Enter')
  await eventually(() => page.url(), `${base}/#/`)

  // An income entry through the navigation link.
  await page.getByRole('link', { name: '记一笔', exact: true }).click()
  await page.getByRole('button', { name: '收入', exact: true }).click()
  assert.deepEqual(await page.locator('.form select option').allTextContents(), ['工资'])
  assert.equal(await page.locator('.form select').inputValue(), String(pay.id))
  await amountField(page).fill('1200')
  await timeField(page).fill('2024-05-02T09:00')
  await page.getByRole('button', { name: '保存' }).click()
  await eventually(() => page.url(), `${base}/#/`)

  await eventually(
    () => cellTexts(page),
    [
      ['2', '收入', '+ ¥1,200.00', '工资', '-', '2024-05-02 09:00', '改删'],
      ['1', '支出', '- ¥12.35', '交通', '地铁, "早高峰"', '2024-05-01 08:30', '改删'],
    ],
  )
  assert.deepEqual(await pagerState(page), ['第 1 / 1 页（共 2 条）', true, true])

  const stored = await client.get('/api/transactions')
  assert.deepEqual(
    stored.items.map((x) => [x.type, x.amount, x.category_id, x.note, x.happened_at]),
    [
      ['income', 120000, pay.id, '', '2024-05-02T09:00:00+08:00'],
      ['expense', 1235, travel.id, '地铁, "早高峰"', '2024-05-01T08:30:00+08:00'],
    ],
  )
})

for (const width of WIDTHS) {
  test(`a type without categories offers the common ones in the form and keeps what was typed (${width} px)`, async (t) => {
    const base = await startApp(t)
    await api(base).post('/api/categories', { name: '工资', type: 'income', icon: '💰' })
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/edit`)
    const hint = page.locator('.form .hint')
    await eventually(() => hint.locator('p').first().textContent(), '还没有支出分类。已填写的内容会保留。')
    assert.equal(await page.locator('.form select option').count(), 0)
    await amountField(page).fill('3')
    await page.getByLabel('备注').fill('早饭')
    await page.getByRole('button', { name: '保存' }).click()
    assert.equal(await errorText(page), '请选择分类')

    // The income side has its category, with its icon; no hint.
    await page.getByRole('button', { name: '收入', exact: true }).click()
    assert.deepEqual(await page.locator('.form select option').allTextContents(), ['💰 工资'])
    assert.equal(await hint.count(), 0)
    await page.getByRole('button', { name: '支出', exact: true }).click()
    assert.equal(await hint.getByRole('link', { name: '分类管理' }).count(), 1)

    // One click adds the common categories (the income one there already is
    // kept single) and the form carries on with what was typed.
    await hint.getByRole('button', { name: '一键添加常用分类' }).click()
    await eventually(() => page.locator('#txn-category option').first().textContent(), '🍜 餐饮')
    assert.equal(await hint.count(), 0)
    assert.equal(await amountField(page).inputValue(), '3')
    assert.equal(await page.getByLabel('备注').inputValue(), '早饭')
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => page.url(), `${base}/#/`)
    const names = (await api(base).get('/api/categories')).map((c) => `${c.type}/${c.name}`)
    assert.equal(names.filter((n) => n === 'income/工资').length, 1)
    const [saved] = (await api(base).get('/api/transactions')).items
    assert.deepEqual([saved.type, saved.amount, saved.note], ['expense', 300, '早饭'])
  })
}

test('the list filters and pages 15 entries at a time', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const { food, pay } = await seedCategories(client)
  // Days 1-10 income, days 11-31 expense, one entry a day.
  for (let day = 1; day <= 31; day++) {
    const dd = String(day).padStart(2, '0')
    const cat = day <= 10 ? pay : food
    await client.post('/api/transactions', entry(cat, day * 100, `2024-05-${dd}T10:00:00+08:00`))
  }
  const page = await openBrowser(t)
  const requests = apiRequests(page)
  await page.goto(`${base}/#/`)

  const firstIds = async () => (await cellTexts(page)).map((r) => r[0])
  await eventually(() => pagerState(page), ['第 1 / 3 页（共 31 条）', true, false])
  assert.deepEqual(
    await firstIds(),
    Array.from({ length: 15 }, (_, i) => String(31 - i)),
  )
  await page.getByRole('button', { name: '下一页' }).click()
  await eventually(() => pagerState(page), ['第 2 / 3 页（共 31 条）', false, false])
  await page.getByRole('button', { name: '下一页' }).click()
  await eventually(() => pagerState(page), ['第 3 / 3 页（共 31 条）', false, true])
  await eventually(firstIds, ['1'])

  // The type and the category apply as soon as they change; the dates wait
  // for 查询.
  const typeSelect = page.getByLabel('类型', { exact: true })
  const categorySelect = page.getByLabel('分类', { exact: true })
  await typeSelect.selectOption('income')
  await eventually(firstIds, ['10', '9', '8', '7', '6', '5', '4', '3', '2', '1'])
  assert.deepEqual(await pagerState(page), ['第 1 / 1 页（共 10 条）', true, true])
  const incomeRows = await cellTexts(page)
  assert.ok(
    incomeRows.every((r) => r[1] === '收入' && r[2].startsWith('+ ¥')),
    JSON.stringify(incomeRows),
  )
  // Only income categories are offered now.
  assert.deepEqual(await categorySelect.locator('option').allTextContents(), ['全部分类', '工资'])

  await typeSelect.selectOption('')
  await categorySelect.selectOption(String(food.id))
  await eventually(() => caption(page), '第 1 / 2 页（共 21 条）')
  await page.getByLabel('开始日期').fill('2024-05-20')
  await page.getByLabel('结束日期').fill('2024-05-25')
  assert.equal(await caption(page), '第 1 / 2 页（共 21 条）')
  await page.getByRole('button', { name: '查询' }).click()
  await eventually(firstIds, ['25', '24', '23', '22', '21', '20'])
  assert.equal(await caption(page), '第 1 / 1 页（共 6 条）')
  assert.ok(
    requests.includes(
      `GET /api/transactions?page=1&size=15&category_id=${food.id}&start=2024-05-20&end=2024-05-25`,
    ),
    requests.join('\n'),
  )

  // A reversed range says so and keeps the rows.
  await page.getByLabel('开始日期').fill('2024-05-26')
  await page.getByRole('button', { name: '查询' }).click()
  await eventually(() => page.getByRole('alert').textContent(), '开始日期晚于结束日期')
  assert.deepEqual(await firstIds(), ['25', '24', '23', '22', '21', '20'])
})

test('deleting asks first and reloads the same page', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const { food } = await seedCategories(client)
  for (let i = 1; i <= 16; i++) {
    await client.post(
      '/api/transactions',
      entry(food, i, `2024-06-${String(i).padStart(2, '0')}T10:00:00+08:00`),
    )
  }
  const page = await openBrowser(t)
  const requests = apiRequests(page)
  await page.goto(`${base}/#/`)
  await eventually(() => caption(page), '第 1 / 2 页（共 16 条）')
  await page.getByRole('button', { name: '下一页' }).click()
  await eventually(() => cellTexts(page).then((rows) => rows.map((r) => r[0])), ['1'])

  // Declined: nothing is sent.
  const dialogs = recordDialogs(page)
  dialogs.accept = false
  await page.getByRole('button', { name: '删', exact: true }).click()
  await eventually(() => dialogs.texts, ['确认删除该笔流水？'])
  assert.ok(!requests.some((r) => r.startsWith('DELETE')))

  // Accepted: the last page asks for page 2 again and finds it empty.
  dialogs.accept = true
  await page.getByRole('button', { name: '删', exact: true }).click()
  await eventually(() => page.getByRole('status').textContent(), '已删除')
  await eventually(() => pagerState(page), ['第 2 / 1 页（共 15 条）', false, true])
  assert.deepEqual(await cellTexts(page), [['暂无流水，点击右上角「记一笔」开始']])
  assert.deepEqual(requests.slice(-2), ['DELETE /api/transactions/1', 'GET /api/transactions?page=2&size=15'])

  // An entry deleted behind the page's back: the refusal shows in an alert.
  // The page must show entry 16 before it goes: deleting it while page 1
  // is still being fetched would leave no row to click.
  await page.getByRole('button', { name: '上一页' }).click()
  await eventually(() => cellTexts(page).then((rows) => rows[0][0]), '16')
  await client.del('/api/transactions/16')
  await page
    .getByRole('row')
    .filter({ has: page.getByRole('cell', { name: '16', exact: true }) })
    .getByRole('button', { name: '删' })
    .click()
  await eventually(() => dialogs.texts.slice(2), ['确认删除该笔流水？', '流水不存在: 16'])
  await eventually(() => caption(page), '第 1 / 1 页（共 15 条）')
})

test('an entry behind the 500 newest opens for change', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const { food, travel } = await seedCategories(client)
  const oldest = await client.post(
    '/api/transactions',
    entry(food, 3550, '2023-01-01T08:15:45+08:00', '很久以前'),
  )
  for (let i = 0; i < 505; i++) {
    await client.post('/api/transactions', entry(travel, 100 + i, '2024-02-01T10:00:00+08:00'))
  }
  const page = await openBrowser(t)
  await page.goto(`${base}/#/edit?id=${oldest.id}`)
  await eventually(() => amountField(page).inputValue(), '35.50')
  assert.equal(await page.locator('h2').textContent(), '编辑流水')
  assert.equal(await page.locator('.form select').inputValue(), String(food.id))
  assert.equal(await page.getByPlaceholder('可选').inputValue(), '很久以前')
  assert.equal(await timeField(page).inputValue(), '2023-01-01T08:15')

  // A change of the query alone keeps the view and its fields.
  await page.getByRole('link', { name: '记一笔', exact: true }).click()
  await eventually(() => page.locator('h2').textContent(), '记一笔')
  assert.equal(await amountField(page).inputValue(), '35.50')
  await page.goBack()
  await eventually(() => page.locator('h2').textContent(), '编辑流水')

  await amountField(page).fill('40')
  await page.getByRole('button', { name: '保存' }).click()
  await eventually(() => page.url(), `${base}/#/`)
  const changed = await client.get(`/api/transactions/${oldest.id}`)
  assert.deepEqual(
    [changed.amount, changed.category_id, changed.note, changed.happened_at],
    [4000, food.id, '很久以前', '2023-01-01T08:15:00+08:00'],
  )

  // An id that names no entry: the server's message, starting values kept.
  await page.goto(`${base}/#/edit?id=999999`)
  await eventually(() => errorText(page), '流水不存在: 999999')
  assert.equal(await amountField(page).inputValue(), '')
  assert.equal(await page.locator('.seg button.active').textContent(), '支出')
})

for (const width of WIDTHS) {
  test(`导出CSV downloads the filtered entries under a name of their range, or says the server is gone (${width} px)`, async (t) => {
    const server = await startServer()
    t.after(() => server.stop())
    const base = server.url.replace(/\/$/, '')
    const client = api(base)
    const { food, pay } = await seedCategories(client)
    await client.post('/api/transactions', entry(food, 3550, '2024-05-01T12:30:45+08:00', '午饭, "好吃"'))
    await client.post('/api/transactions', entry(pay, 1000000, '2024-05-02T09:00:00+08:00'))
    await client.post('/api/transactions', entry(food, 5, '2024-05-03T20:05:09+08:00'))
    await client.post('/api/transactions', entry(food, 7, '2024-06-03T20:05:09+08:00'))
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/`)
    await eventually(() => caption(page), '第 1 / 1 页（共 4 条）')
    await showFilters(page)
    await page.getByLabel('类型', { exact: true }).selectOption('expense')
    await page.getByLabel('开始日期').fill('2024-05-01')
    await page.getByLabel('结束日期').fill('2024-05-31')
    await page.getByRole('button', { name: '查询' }).click()
    await eventually(() => caption(page), '第 1 / 1 页（共 2 条）')

    const download = await downloadOf(page, page.getByRole('button', { name: '导出CSV' }))
    assert.equal(download.suggestedFilename(), 'mavrel-流水-20240501-20240531.csv')
    const bytes = fs.readFileSync(await download.path())
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf])
    const lines = bytes.subarray(3).toString('utf8').split('\n')
    const created = '\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d'
    assert.equal(lines.length, 4)
    assert.equal(lines[0], 'ID,类型,金额(元),分类,备注,发生时间,创建时间')
    assert.match(lines[1], new RegExp(`^3,支出,0\\.05,餐饮,,2024-05-03 20:05:09,${created}$`))
    assert.match(lines[2], new RegExp(`^1,支出,35\\.50,餐饮,"午饭, ""好吃""",2024-05-01 12:30:45,${created}$`))
    assert.equal(lines[3], '')

    // With the server gone the page says so, as for any other action, and
    // starts no download.
    await server.stop()
    let downloads = 0
    page.on('download', () => downloads++)
    await page.getByRole('button', { name: '导出CSV' }).click()
    await eventually(() => page.getByRole('alert').textContent(), '无法连接 Mavrel，请确认程序仍在运行')
    assert.equal(downloads, 0)
  })
}

test('a browser in another zone sends its own summer and winter offsets', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  await seedCategories(client)
  const page = await openBrowser(t, { timezoneId: 'America/New_York' })
  for (const [when, amount] of [
    ['2024-07-01T09:00', '1'],
    ['2024-01-15T09:00', '2'],
  ]) {
    await page.goto(`${base}/#/`)
    await page.goto(`${base}/#/edit`)
    await eventually(() => page.locator('.form select option').count(), 2)
    await amountField(page).fill(amount)
    await timeField(page).fill(when)
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => page.url(), `${base}/#/`)
  }
  const stored = await client.get('/api/transactions')
  assert.deepEqual(
    stored.items.map((x) => x.happened_at),
    ['2024-07-01T09:00:00-04:00', '2024-01-15T09:00:00-05:00'],
  )
  // The list shows the wall time of the browser's zone.
  await eventually(
    () => cellTexts(page).then((rows) => rows.map((r) => r[5])),
    ['2024-07-01 09:00', '2024-01-15 09:00'],
  )
})
