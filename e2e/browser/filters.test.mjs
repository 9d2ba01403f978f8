import assert from 'node:assert/strict'
import { test } from 'node:test'
import {
  WIDTHS,
  api,
  apiRequests,
  cellTexts,
  downloadOf,
  eventually,
  openBrowser,
  seriousFindings,
  showFilters,
  startApp,
} from './helpers.mjs'

const pad2 = (n) => String(n).padStart(2, '0')
// The browser's calendar (Asia/Shanghai): this month, the month before and
// the January of last year, as [year, month].
function months() {
  const now = new Date(Date.now() + 8 * 3600 * 1000)
  const y = now.getUTCFullYear()
  const m = now.getUTCMonth() + 1
  return { thisMonth: [y, m], lastMonth: m === 1 ? [y - 1, 12] : [y, m - 1], lastYear: [y - 1, 1] }
}
const dayOf = ([y, m], d) => `${y}-${pad2(m)}-${pad2(d)}`
const monthOf = ([y, m]) => `${y}-${pad2(m)}`
const lastDayOf = ([y, m]) => dayOf([y, m], new Date(Date.UTC(y, m, 0)).getUTCDate())

// Five entries: three this month (two expenses, the pay), one last month,
// one in January of last year.
async function seed(base) {
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  const { thisMonth, lastMonth, lastYear } = months()
  const add = (cat, amount, note, month, day) =>
    client.post('/api/transactions', {
      type: cat.type,
      amount,
      category_id: cat.id,
      note,
      happened_at: `${dayOf(month, day)}T12:00:00+08:00`,
    })
  await add(food, 1250, '午饭 Coffee', thisMonth, 3)
  await add(food, 8000, '晚饭', thisMonth, 4)
  await add(pay, 900000, '工资', thisMonth, 5)
  await add(food, 3000, 'coffee 豆', lastMonth, 6)
  await add(food, 500, '旧账', lastYear, 7)
}

const totalsText = (page) => page.locator('.totals span').allTextContents().then((parts) => parts.join('·'))
const notes = async (page) => (await cellTexts(page)).map((cells) => cells[4])
const pressed = (page) => page.locator('.presets [aria-pressed=true]').allTextContents()

for (const width of WIDTHS) {
  test(`the list: presets, note search, amount range, totals of the filter, export (${width} px)`, async (t) => {
    const base = await startApp(t)
    await seed(base)
    const { thisMonth } = months()
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/`)
    await eventually(() => totalsText(page), '收入 ¥9,000.00·支出 ¥127.50·结余 +¥8,872.50·笔数 5')
    await showFilters(page)
    assert.deepEqual(await pressed(page), ['全部'])

    // 本月 fills the date fields with the month and applies them at once.
    await page.getByRole('button', { name: '本月' }).click()
    await eventually(() => totalsText(page), '收入 ¥9,000.00·支出 ¥92.50·结余 +¥8,907.50·笔数 3')
    assert.equal(await page.getByLabel('开始日期').inputValue(), dayOf(thisMonth, 1))
    assert.equal(await page.getByLabel('结束日期').inputValue(), lastDayOf(thisMonth))
    assert.deepEqual(await pressed(page), ['本月'])
    await eventually(() => page.url(), `${base}/#/?start=${dayOf(thisMonth, 1)}&end=${lastDayOf(thisMonth)}`)
    await page.getByRole('button', { name: '上月' }).click()
    await eventually(() => notes(page), ['coffee 豆'])

    // The note search ignores Latin case; the totals follow every filter.
    await page.getByRole('button', { name: '全部' }).click()
    await page.getByLabel('搜索备注').fill('COFFEE')
    await page.getByLabel('搜索备注').press('Enter')
    await eventually(() => notes(page), ['午饭 Coffee', 'coffee 豆'])
    await eventually(() => totalsText(page), '收入 ¥0.00·支出 ¥42.50·结余 -¥42.50·笔数 2')
    await page.getByLabel('搜索备注').fill('饭')
    await page.getByLabel('最小金额（元）').fill('20')
    await page.getByLabel('最大金额（元）').fill('80')
    await page.getByRole('button', { name: '查询' }).click()
    await eventually(() => notes(page), ['晚饭'])
    await eventually(() => totalsText(page), '收入 ¥0.00·支出 ¥80.00·结余 -¥80.00·笔数 1')
    await eventually(() => page.url(), `${base}/#/?q=${encodeURIComponent('饭')}&min=20&max=80`)
    const download = await downloadOf(page, page.getByRole('button', { name: '导出CSV' }))
    assert.equal(
      download.url(),
      `${base}/api/export/csv?q=${encodeURIComponent('饭')}&min_amount=2000&max_amount=8000`,
    )
    assert.deepEqual(await seriousFindings(page), [])

    // Reload keeps every filter; a wrong amount says what is wrong and
    // keeps the rows.
    await page.reload()
    await eventually(() => notes(page), ['晚饭'])
    await showFilters(page)
    assert.equal(await page.getByLabel('最小金额（元）').inputValue(), '20')
    for (const [min, max, text] of [
      ['12.345', '', '最小金额最多两位小数'],
      ['', 'abc', '最大金额只能填写数字，例如 12.50'],
      ['90', '80', '最小金额不能大于最大金额'],
    ]) {
      await page.getByLabel('最小金额（元）').fill(min)
      await page.getByLabel('最大金额（元）').fill(max)
      await page.getByRole('button', { name: '查询' }).click()
      await eventually(() => page.getByRole('alert').textContent(), text)
      assert.deepEqual(await notes(page), ['晚饭'])
    }
  })

  test(`statistics: the list's opening range, presets, and a monthly trend whose months open their entries (${width} px)`, async (t) => {
    const base = await startApp(t)
    await seed(base)
    const { thisMonth, lastMonth, lastYear } = months()
    const page = await openBrowser(t, { width })
    const requests = apiRequests(page)
    const figures = () => page.locator('.stat-box .v').allTextContents()
    const trend = page.locator('.chart.trend')
    await page.goto(`${base}/#/statistics`)
    // Like the list, the view opens on every entry.
    await eventually(figures, ['¥9,000.00', '¥127.50', '+¥8,872.50', '5'])
    assert.deepEqual(await pressed(page), ['全部'])
    await page.getByRole('button', { name: '本月' }).click()
    await eventually(figures, ['¥9,000.00', '¥92.50', '+¥8,907.50', '3'])
    const range = `start=${dayOf(thisMonth, 1)}&end=${lastDayOf(thisMonth)}`
    assert.ok(requests.includes(`GET /api/statistics/monthly?${range}`), requests.join('\n'))
    await eventually(
      () => trend.getAttribute('aria-label'),
      `月度收支趋势图：${monthOf(thisMonth)} 收入 ¥9,000.00，支出 ¥92.50`,
    )

    // 全部 runs the trend from the oldest entry's month to the newest's.
    await page.getByRole('button', { name: '全部' }).click()
    await eventually(figures, ['¥9,000.00', '¥127.50', '+¥8,872.50', '5'])
    const opening = `月度收支趋势图：${monthOf(lastYear)} 收入 ¥0.00，支出 ¥5.00`
    await eventually(() => trend.getAttribute('aria-label').then((text) => text.startsWith(opening)), true)
    const label = await trend.getAttribute('aria-label')
    assert.ok(label.includes(`${monthOf(lastMonth)} 收入 ¥0.00，支出 ¥30.00`), label)
    assert.ok(label.endsWith(`${monthOf(thisMonth)} 收入 ¥9,000.00，支出 ¥92.50`), label)
    await eventually(() => page.locator('.chart.trend canvas').count(), 1)
    assert.deepEqual(await seriousFindings(page), [])

    // Over two months, a click in the second one's column opens the list of
    // that month's entries.
    await page.getByLabel('开始日期').fill(dayOf(lastMonth, 1))
    await page.getByLabel('结束日期').fill(lastDayOf(thisMonth))
    await page.getByRole('button', { name: '刷新' }).click()
    await eventually(figures, ['¥9,000.00', '¥122.50', '+¥8,877.50', '4'])
    await eventually(() => trend.getAttribute('aria-label').then((text) => text.split('；').length), 2)
    const box = await trend.boundingBox()
    const second = { x: box.width * 0.8, y: box.height / 2 }
    // Pointing at it shows its figures.
    await trend.hover({ position: second })
    await eventually(
      () => trend.locator('.chart-tip').innerText(),
      `${monthOf(thisMonth)}\n收入: ¥9,000.00\n支出: ¥92.50\n结余: ¥8,907.50`,
    )
    await trend.click({ position: second })
    await eventually(() => page.url(), `${base}/#/?${range}`)
    await eventually(() => totalsText(page), '收入 ¥9,000.00·支出 ¥92.50·结余 +¥8,907.50·笔数 3')
    await showFilters(page)
    assert.equal(await page.getByLabel('开始日期').inputValue(), dayOf(thisMonth, 1))
    assert.equal(await page.getByLabel('结束日期').inputValue(), lastDayOf(thisMonth))
  })
}
