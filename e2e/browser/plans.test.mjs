import assert from 'node:assert/strict'
import { test } from 'node:test'
import { startServer } from '../lib/server.mjs'
import { WIDTHS, api, eventually, openBrowser, recordDialogs, seriousFindings } from './helpers.mjs'

// The server keeps the browser's zone, so "this month" and "today" are one
// for both.
const ZONE = 'Asia/Shanghai'

async function start(t) {
  const server = await startServer({ env: { TZ: ZONE } })
  t.after(() => server.stop())
  return server.url.replace(/\/$/, '')
}

// Today in the zone, "YYYY-MM-DD", and the months around it.
const today = new Intl.DateTimeFormat('en-CA', { timeZone: ZONE }).format(new Date())
const month = today.slice(0, 7)
function shiftMonth(m, n) {
  const [y, mo] = m.split('-').map(Number)
  const index = y * 12 + mo - 1 + n
  return `${Math.floor(index / 12)}-${String((index % 12) + 1).padStart(2, '0')}`
}
function shiftDay(date, n) {
  const d = new Date(`${date}T00:00:00Z`)
  d.setUTCDate(d.getUTCDate() + n)
  return d.toISOString().slice(0, 10)
}
const lastMonth = shiftMonth(month, -1)

// A book with three categories and, today, a dinner of ¥500, a fare of
// ¥20 and a salary of ¥10,000.
async function seed(base) {
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '🍜' })
  const travel = await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  const add = (cat, amount, note) =>
    client.post('/api/transactions', {
      type: cat.type,
      amount,
      category_id: cat.id,
      note,
      happened_at: `${today}T00:30:00+08:00`,
    })
  await add(food, 50000, '聚餐')
  await add(travel, 2000, '地铁')
  await add(pay, 1000000, '')
  return { client, food, travel, pay }
}

const texts = (page, selector) =>
  page.locator(selector).evaluateAll((els) => els.map((e) => e.textContent.trim().replace(/\s+/g, ' ')))

test('a bare address opens the overview of a book with entries; 记一笔 comes back to it', async (t) => {
  const base = await start(t)
  const { client } = await seed(base)
  const page = await openBrowser(t)

  await page.goto(base)
  await eventually(() => page.url(), `${base}/#/home`)
  await eventually(
    () => texts(page, '.figure .now'),
    ['¥10,000.00', '¥520.00', '+¥9,480.00'],
  )
  await eventually(() => texts(page, '.top .name'), ['🍜 餐饮', '交通'])
  await eventually(() => page.locator('.entries li').count(), 3)
  // No overall budget, no bar.
  assert.equal(await page.locator('.budget').count(), 0)

  await client.put('/api/budgets', { category_id: null, amount: 40000, from_month: month, rollover: 'none' })
  await page.reload()
  await eventually(() => texts(page, '.budget .detail span:first-child'), ['已超支 ¥120.00'])

  await page.getByRole('button', { name: '＋ 记一笔' }).click()
  await page.locator('#txn-amount').fill('12.34')
  await page.getByRole('button', { name: '保存' }).click()
  await eventually(() => page.url(), `${base}/#/home`)
  await eventually(() => page.locator('.entries li').count(), 4)
  await page.getByRole('link', { name: '全部流水' }).click()
  await eventually(() => page.url(), `${base}/#/`)
})

test('预算: one row sets a budget, an overspent bar is red, 沿用上月 and the month switcher', async (t) => {
  const base = await start(t)
  const { client, travel } = await seed(base)
  const page = await openBrowser(t)

  await page.goto(`${base}/#/budgets`)
  await page.getByText('还没有预算').waitFor()
  await page.getByLabel('分类', { exact: true }).selectOption({ label: '🍜 餐饮' })
  await page.getByLabel('每月金额（元）').fill('400')
  await page.getByLabel('结转', { exact: true }).selectOption({ label: '结余结转' })
  await page.getByRole('button', { name: '保存' }).click()

  const bar = page.locator('.budget', { hasText: '餐饮' })
  await eventually(() => bar.locator('.detail span').first().textContent(), '已超支 ¥100.00')
  assert.equal(await bar.evaluate((b) => b.classList.contains('over')), true)
  assert.equal(await bar.locator('.fill').evaluate((f) => getComputedStyle(f).backgroundColor), 'rgb(200, 38, 44)')
  assert.match((await bar.locator('.warn').textContent()).trim(), /^按当前速度，月底将超支 ¥[\d,]+\.\d\d$/)
  assert.deepEqual(
    (await client.get('/api/budgets/settings')).map(({ amount, from_month, rollover }) => [amount, from_month, rollover]),
    [[40000, month, 'surplus']],
  )

  // 交通 had a budget last month that ends this month: 沿用上月 brings it back.
  await client.put('/api/budgets', { category_id: travel.id, amount: 30000, from_month: lastMonth, rollover: 'none' })
  await client.put('/api/budgets', { category_id: travel.id, amount: 0, from_month: month, rollover: 'none' })
  await page.reload()
  await bar.waitFor()
  assert.equal(await page.locator('.budget', { hasText: '交通' }).count(), 0)
  await page.getByRole('button', { name: '沿用上月' }).click()
  await eventually(() => page.getByRole('status').textContent(), '已沿用上月 1 项预算')
  await eventually(() => texts(page, '.budget .name'), ['餐饮', '交通'])

  await page.getByRole('button', { name: '‹ 上月' }).click()
  const [y, m] = lastMonth.split('-').map(Number)
  await eventually(() => page.locator('.month').textContent(), `${y} 年 ${m} 月`)
  await eventually(() => texts(page, '.budget .name'), ['交通'])
  assert.equal(await page.locator('.budget .warn').count(), 0)
})

test('周期: a rule in words catches up at once; pending ones are confirmed or skipped', async (t) => {
  const base = await start(t)
  const { client, food } = await seed(base)
  const page = await openBrowser(t)
  const dialogs = recordDialogs(page)

  await page.goto(`${base}/#/recurring`)
  await page.getByText('还没有周期规则').waitFor()
  await page.getByRole('button', { name: '＋ 新建规则' }).click()
  const form = page.locator('.rule-form')
  await form.getByLabel('金额（元）').fill('3500')
  await form.getByLabel('备注').fill('房租')
  await form.getByLabel('开始日期').fill(`${shiftMonth(month, -2)}-01`)
  await form.getByLabel('重复').selectOption({ label: '每月' })
  await form.getByText('每月 1 日，不结束').waitFor()
  await form.getByRole('button', { name: '添加' }).click()
  await eventually(() => page.getByRole('status').textContent(), '已添加，补记 3 笔')
  await eventually(() => texts(page, '.rules td.repeat b'), ['每月 1 日'])
  assert.equal((await client.get('/api/transactions?q=房租')).total, 3)

  // A bill that varies waits for a decision, one a day since yesterday.
  await client.post('/api/recurring', {
    type: 'expense',
    amount: 12000,
    category_id: food.id,
    account_id: null,
    note: '电费',
    start_date: shiftDay(today, -1),
    every: 1,
    unit: 'day',
    end_date: null,
    count: null,
    mode: 'confirm',
  })
  await page.reload()
  const pending = page.locator('section', { hasText: '待确认' }).locator('.occurrences li')
  await eventually(() => pending.count(), 2)
  await pending.first().getByRole('textbox').fill('98.30')
  await pending.first().getByRole('button', { name: '确认' }).click()
  await eventually(() => pending.count(), 1)
  await pending.first().getByRole('button', { name: '跳过' }).click()
  await page.getByText('没有等待确认的周期记账').waitFor()
  const bills = (await client.get('/api/transactions?q=电费')).items
  assert.deepEqual(
    bills.map((b) => b.amount),
    [9830],
  )
  const coming = await page.locator('section', { hasText: '未来 30 天' }).locator('.occurrences li').count()
  assert.ok(coming >= 29, `${coming} coming`)

  // A change in words, then the rule goes and its entries stay.
  await page.getByRole('button', { name: '修改每月 1 日的规则' }).click()
  await page.locator('.rules .rule-form').getByLabel('重复').selectOption({ label: '每季度' })
  await page.getByRole('button', { name: '保存修改' }).click()
  await eventually(async () => (await texts(page, '.rules td.repeat b')).includes('每季度 1 日'), true)
  await page.getByRole('button', { name: '删除每季度 1 日的规则' }).click()
  await eventually(async () => (await texts(page, '.rules td.repeat b')).includes('每季度 1 日'), false)
  assert.deepEqual(dialogs.texts, ['删除这条周期规则？已记下的流水会保留。'])
  assert.equal((await client.get('/api/transactions?q=房租')).total, 3)
})

// The three views with something in every part: an overspent budget, a
// pending occurrence, a rule and its form open.
for (const width of WIDTHS) {
  for (const colorScheme of ['light', 'dark']) {
    test(`本月, 预算 and 周期 fit ${width} px and have no serious accessibility finding, ${colorScheme}`, async (t) => {
      const base = await start(t)
      const { client, food } = await seed(base)
      await client.put('/api/budgets', { category_id: null, amount: 40000, from_month: month, rollover: 'none' })
      await client.put('/api/budgets', { category_id: food.id, amount: 100000, from_month: month, rollover: 'both' })
      await client.post('/api/recurring', {
        type: 'expense',
        amount: 12000,
        category_id: food.id,
        account_id: null,
        note: '电费',
        start_date: today,
        every: 1,
        unit: 'month',
        end_date: null,
        count: 12,
        mode: 'confirm',
      })
      const page = await openBrowser(t, { width, colorScheme })
      const check = async (what) => {
        assert.deepEqual(await seriousFindings(page), [], what)
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width, what)
      }

      await page.goto(`${base}/#/home`)
      await page.locator('.budget').waitFor()
      await page.locator('.occurrences input').waitFor()
      await check('本月')
      await page.goto(`${base}/#/budgets`)
      await page.locator('.budget.over').waitFor()
      await page.locator('details summary').click()
      await check('预算')
      await page.goto(`${base}/#/recurring`)
      await page.locator('.rules td.repeat').waitFor()
      await page.getByRole('button', { name: '＋ 新建规则' }).click()
      await page.locator('.rule-form').getByLabel('结束').selectOption({ label: '到某一天' })
      await check('周期')
    })
  }
}
