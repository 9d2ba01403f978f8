import assert from 'node:assert/strict'
import { test } from 'node:test'
import { api, apiRequests, eventually, openBrowser, startApp } from './helpers.mjs'

const figures = (page) => page.locator('.stat-box .v').allTextContents()
// Each chart element's canvas size in CSS pixels, and the element's width.
// Whether each chart element's canvas has any pixel drawn.
const chartsInked = (page) =>
  page.locator('.chart canvas').evaluateAll((canvases) =>
    canvases.map((c) =>
      c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some((v, i) => i % 4 === 3 && v !== 0),
    ),
  )
const chartSizes = (page) =>
  page.locator('.chart').evaluateAll((els) =>
    els.map((el) => {
      const c = el.querySelector('canvas')
      return c ? [el.clientWidth, parseInt(c.style.width, 10), parseInt(c.style.height, 10)] : null
    }),
  )

test('the statistics view shows the figures and draws both charts', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  const travel = await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  const add = (cat, amount, when) =>
    client.post('/api/transactions', {
      type: cat.type,
      amount,
      category_id: cat.id,
      note: '',
      happened_at: when,
    })
  await add(food, 3550, '2024-05-01T12:00:00+08:00')
  await add(travel, 1234, '2024-05-02T12:00:00+08:00')
  await add(pay, 1000, '2024-05-03T12:00:00+08:00')
  await add(pay, 500000, '2024-06-10T12:00:00+08:00')

  const page = await openBrowser(t, { width: 1280 })
  const requests = apiRequests(page)
  await page.goto(`${base}/#/statistics`)
  // The view opens on every entry, as the list does.
  await eventually(() => figures(page), ['¥5,010.00', '¥47.84', '+¥4,962.16', '4'])
  assert.deepEqual(await page.locator('.stat-box .k').allTextContents(), ['总收入', '总支出', '结余', '笔数'])
  await page.getByRole('img', { name: '收支对比柱状图：收入 ¥5,010.00，支出 ¥47.84' }).waitFor()
  await eventually(() => requests.slice().sort(), [
    'GET /api/categories',
    'GET /api/statistics/by_category?type=expense',
    'GET /api/statistics/monthly',
    'GET /api/statistics/summary',
  ])
  assert.equal(requests[0], 'GET /api/statistics/summary')

  // The charts are drawn at the element's width and 340px high.
  const wide = await eventually(async () => {
    const sizes = await chartSizes(page)
    return sizes.every((s) => s && s[0] === s[1] && s[2] === 340) ? 'drawn' : sizes
  }, 'drawn')
  assert.equal(wide, 'drawn')
  const [[pieWidth]] = await chartSizes(page)

  // The ring's tooltip shows each slice's amount and share; income is left out.
  await page.waitForTimeout(1200)
  const pie = await page.locator('.chart').first().boundingBox()
  const tips = new Set()
  for (const [dx, dy] of [
    [0, -90],
    [90, 0],
    [0, 90],
    [-90, 0],
  ]) {
    await page.mouse.move(pie.x + pie.width / 2 + dx, pie.y + pie.height / 2 + dy)
    await page.waitForTimeout(300)
    const text = await page.locator('.chart').first().innerText()
    tips.add(text.match(/\S+: ¥[\d,.]+（[\d.]+%）/)?.[0])
  }
  assert.deepEqual([...tips].sort(), ['交通: ¥12.34（25.79%）', '餐饮: ¥35.50（74.21%）'])
  // The legend beside the ring lists the slices biggest first.
  assert.deepEqual(await page.locator('.legend li').allInnerTexts(), [
    '餐饮\n¥35.50\n74.2%',
    '交通\n¥12.34\n25.8%',
  ])

  // A narrower window shrinks both charts; their height stays.
  await page.setViewportSize({ width: 700, height: 900 })
  await eventually(async () => {
    const sizes = await chartSizes(page)
    return sizes.every((s) => s[0] === s[1] && s[1] < pieWidth && s[2] === 340)
  }, true)

  // A range: only start set sends only start; a negative balance is signed.
  await page.locator('input[type=date]').first().fill('2024-05-01')
  await page.locator('input[type=date]').nth(1).fill('2024-05-31')
  assert.equal(requests.length, 4)
  await page.getByRole('button', { name: '刷新' }).click()
  await eventually(() => figures(page), ['¥10.00', '¥47.84', '-¥37.84', '3'])
  await page.locator('input[type=date]').nth(1).fill('')
  await page.getByRole('button', { name: '刷新' }).click()
  await eventually(
    () => requests.filter((r) => r.startsWith('GET /api/statistics/')).slice(-3),
    [
      'GET /api/statistics/summary?start=2024-05-01',
      'GET /api/statistics/by_category?start=2024-05-01&type=expense',
      'GET /api/statistics/monthly?start=2024-05-01',
    ],
  )

  // A range without expense rows says so in the ring's area; both bars stay.
  await page.locator('input[type=date]').first().fill('2024-06-01')
  await page.getByRole('button', { name: '刷新' }).click()
  await eventually(() => figures(page), ['¥5,000.00', '¥0.00', '+¥5,000.00', '1'])
  await eventually(() => chartsInked(page), [false, true, true])
  assert.deepEqual(await page.locator('.chart-empty').allTextContents(), ['该时间段无数据'])
  assert.equal(await page.locator('.legend').count(), 0)

  // A range without entries says so for both charts.
  await page.locator('input[type=date]').first().fill('2025-01-01')
  await page.getByRole('button', { name: '刷新' }).click()
  await eventually(() => figures(page), ['¥0.00', '¥0.00', '¥0.00', '0'])
  await eventually(() => page.locator('.chart-empty').allTextContents(), Array(3).fill('该时间段无数据'))
  await eventually(() => chartsInked(page), [false, false, false])

  // Leaving disposes of the charts; coming back draws new ones.
  await page.getByRole('link', { name: '流水账本' }).click()
  await eventually(() => page.locator('canvas').count(), 0)
  await page.getByRole('link', { name: '统计图' }).click()
  await eventually(() => figures(page), ['¥5,010.00', '¥47.84', '+¥4,962.16', '4'])
  await eventually(() => page.locator('.chart canvas').count(), 3)
})

test('many categories: the biggest eight, then 其余 N 类, with icons, beside the ring or below it', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  for (let i = 1; i <= 40; i++) {
    const cat = await client.post('/api/categories', { name: `分类${i}`, type: 'expense', icon: i === 40 ? '🏠' : '' })
    await client.post('/api/transactions', {
      type: 'expense',
      amount: i * 100,
      category_id: cat.id,
      note: '',
      happened_at: '2024-05-01T12:00:00+08:00',
    })
  }
  for (const width of [1280, 390]) {
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/statistics`)
    await eventually(() => page.locator('.legend li').count(), 9)
    const names = await page.locator('.legend .name').allTextContents()
    assert.deepEqual(names, ['🏠 分类40', ...[39, 38, 37, 36, 35, 34, 33].map((i) => `分类${i}`), '其余 32 类'])
    // 1 + 2 + ... + 32 yuan fold together.
    assert.equal(await page.locator('.legend li').last().locator('.figure').textContent(), '¥528.00')
    const colours = await page.locator('.legend .swatch').evaluateAll((s) => s.map((e) => e.style.background))
    assert.equal(new Set(colours).size, 9)

    const ring = await page.locator('.chart').first().boundingBox()
    const legend = await page.locator('.legend').boundingBox()
    if (width === 1280) {
      assert.ok(legend.x >= ring.x + ring.width, 'the legend is beside the ring')
    } else {
      assert.ok(legend.y >= ring.y + ring.height, 'the legend is below the ring')
      assert.ok(legend.x + legend.width <= width)
    }
  }
})

test('an all-time trend kept to the latest 100 years says so beside the chart', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t, { width: 390 })
  // The server keeps all-time monthly figures to the latest 100 years when
  // the entries span more; here an answer stands in for such a file.
  await page.route('**/api/statistics/monthly**', (route) => {
    const allTime = !new URL(route.request().url()).searchParams.has('start')
    route.fulfill({
      status: 200,
      contentType: 'application/json; charset=utf-8',
      headers: allTime ? { 'X-Mavrel-Range-Clamped': '1' } : {},
      body: JSON.stringify([{ month: '2024-05', income: 100, expense: 0, net: 100, count: 1 }]),
    })
  })
  const note = page
    .locator('.chart-wrap', { has: page.locator('.chart.trend') })
    .getByText('仅显示最近 100 年')
  await page.goto(`${base}/#/statistics`)
  await eventually(() => page.locator('.chart.trend canvas').count(), 1)
  await eventually(() => note.count(), 1)
  await page.getByRole('button', { name: '本月' }).click()
  await eventually(() => note.count(), 0)
  await page.getByRole('button', { name: '全部' }).click()
  await eventually(() => note.count(), 1)
})

for (const width of [1280, 390]) {
  test(`a slice, a bar or a legend entry opens its entries in the same range; the ring shows income too (${width} px)`, async (t) => {
    const base = await startApp(t)
    const client = api(base)
    const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
    const travel = await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
    const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
    const add = (cat, amount, when) =>
      client.post('/api/transactions', { type: cat.type, amount, category_id: cat.id, note: '', happened_at: when })
    await add(food, 60000, '2024-05-01T12:00:00+08:00')
    await add(travel, 20000, '2024-05-02T12:00:00+08:00')
    await add(pay, 100000, '2024-05-03T12:00:00+08:00')
    await add(food, 500, '2024-06-03T12:00:00+08:00')
    const page = await openBrowser(t, { width })
    const requests = apiRequests(page)
    const caption = () => page.locator('.pager .muted').textContent()
    const range = 'start=2024-05-01&end=2024-05-31'
    // Clicks a point of a chart until the page has gone to `url` (a chart
    // still growing in takes no click yet).
    const clickUntilLeft = (x, y, url) =>
      eventually(async () => {
        if (page.url().endsWith('/statistics')) await page.mouse.click(x, y)
        return page.url()
      }, url)
    const openMay = async () => {
      await page.goto(`${base}/#/statistics`)
      await page.getByLabel('开始日期').fill('2024-05-01')
      await page.getByLabel('结束日期').fill('2024-05-31')
      await page.getByRole('button', { name: '刷新' }).click()
      await eventually(() => figures(page), ['¥1,000.00', '¥800.00', '+¥200.00', '3'])
      await eventually(() => page.locator('.chart canvas').count(), 3)
    }

    // The legend's names lead to their category's entries.
    await openMay()
    await page.locator('.legend').getByRole('link', { name: '交通' }).click()
    await eventually(() => page.url(), `${base}/#/?type=expense&category_id=${travel.id}&${range}`)
    await eventually(caption, '第 1 / 1 页（共 1 条）')

    // A bar leads to its type's entries.
    await openMay()
    await page.locator('.chart').nth(1).scrollIntoViewIfNeeded()
    const bars = await page.locator('.chart').nth(1).boundingBox()
    await clickUntilLeft(bars.x + bars.width * 0.7, bars.y + bars.height - 90, `${base}/#/?type=expense&${range}`)
    await eventually(caption, '第 1 / 1 页（共 2 条）')

    // The income breakdown: one slice, which leads to its entries.
    await openMay()
    await page.getByRole('button', { name: '收入', exact: true }).click()
    await eventually(() => page.locator('.legend li').allInnerTexts(), ['工资\n¥1,000.00\n100.0%'])
    assert.equal(await page.getByRole('button', { name: '收入', exact: true }).getAttribute('aria-pressed'), 'true')
    assert.ok(requests.includes(`GET /api/statistics/by_category?${range}&type=income`), requests.join('\n'))
    await page.getByRole('heading', { name: '收入分类占比（饼图）' }).waitFor()
    await page.locator('.chart').first().scrollIntoViewIfNeeded()
    const ring = await page.locator('.chart').first().boundingBox()
    const radius = Math.min(ring.width, ring.height) / 2
    await clickUntilLeft(
      ring.x + ring.width / 2,
      ring.y + ring.height / 2 - radius * 0.54,
      `${base}/#/?type=income&category_id=${pay.id}&${range}`,
    )
    await eventually(caption, '第 1 / 1 页（共 1 条）')
  })
}
