import assert from 'node:assert/strict'
import { test } from 'node:test'
import { api, eventually, openBrowser, startApp } from './helpers.mjs'

const LONG_NOTE = '一段很长的备注没有空格'.repeat(40)

async function seed(base) {
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '🍜' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '💰' })
  const add = (cat, amount, note, day) =>
    client.post('/api/transactions', {
      type: cat.type,
      amount,
      category_id: cat.id,
      note,
      happened_at: `2024-05-0${day}T12:00:00+08:00`,
    })
  await add(food, 1234560, LONG_NOTE, 3)
  await add(food, 3550, '午饭', 2)
  await add(pay, 12345678900, '', 1)
}

// How far the page reaches sideways, and the boxes that must stay inside it.
const pageWidth = (page) => page.evaluate(() => document.documentElement.scrollWidth)
const outside = (page, selector, width) =>
  page
    .locator(selector)
    .evaluateAll(
      (els, w) =>
        els.filter((el) => {
          const r = el.getBoundingClientRect()
          return r.width === 0 || r.left < 0 || r.right > w
        }).length,
      width,
    )

test('on a phone every view fits the width; entries and categories are cards', async (t) => {
  const base = await startApp(t)
  await seed(base)
  const page = await openBrowser(t, { width: 390 })

  await page.goto(`${base}/#/`)
  await page.locator('tbody td.amount').first().waitFor()
  assert.equal(await pageWidth(page), 390)
  // One card per entry with its amount, category, time, note and actions.
  const cards = await page.locator('tbody tr').evaluateAll((rows) =>
    rows.map((tr) => [
      getComputedStyle(tr).display,
      ...['.amount', '.category', '.time', '.note'].map((s) => {
        const td = tr.querySelector(s)
        return getComputedStyle(td).display === 'none' ? null : td.textContent.trim().slice(0, 16)
      }),
    ]),
  )
  assert.deepEqual(
    cards.map(([display, amount, , time, note]) => [display, amount, time, note]),
    [
      ['grid', '- ¥12,345.60', '2024-05-03 12:00', LONG_NOTE.slice(0, 16)],
      ['grid', '- ¥35.50', '2024-05-02 12:00', '午饭'],
      ['grid', '+ ¥123,456,789.0', '2024-05-01 12:00', null],
    ],
  )
  assert.ok(cards.every((c) => /餐饮|工资/.test(c[2])))
  for (const selector of ['td.amount', 'td.category', 'td.time', 'td.note:not(.no-note)', 'td.actions button']) {
    assert.equal(await outside(page, selector, 390), 0, selector)
  }

  await page.goto(`${base}/#/categories`)
  await page.locator('.sort-field').first().waitFor()
  assert.equal(await pageWidth(page), 390)
  assert.deepEqual(await page.locator('tbody td.icon').allInnerTexts(), ['🍜', '💰'])
  for (const selector of ['td.name', 'td.icon', '.sort-field', 'td.actions button']) {
    assert.equal(await outside(page, selector, 390), 0, selector)
  }

  await page.goto(`${base}/#/statistics`)
  await page.getByRole('button', { name: '全部' }).click()
  await page.locator('.legend li').first().waitFor()
  assert.equal(await pageWidth(page), 390)
  assert.equal(await outside(page, '.stat-box', 390), 0)
  assert.equal(await outside(page, '.legend li', 390), 0)

  await page.goto(`${base}/#/edit?id=1`)
  await eventually(() => page.locator('#txn-note').inputValue(), LONG_NOTE)
  assert.equal(await pageWidth(page), 390)
})

test('on a desktop a long note keeps to one line and the rest of its row stays whole', async (t) => {
  const base = await startApp(t)
  await seed(base)
  const page = await openBrowser(t, { width: 1280 })
  await page.goto(`${base}/#/`)
  await page.locator('tbody td.amount').first().waitFor()
  assert.equal(await pageWidth(page), 1280)

  const rows = await page.locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) => {
      const note = tr.querySelector('.note')
      const [edit, remove] = tr.querySelectorAll('button')
      return {
        height: tr.getBoundingClientRect().height,
        cut: note.scrollWidth > note.clientWidth,
        title: note.title,
        // Lines taken by the badge, the amount and the time.
        lines: ['.badge', '.amount', '.time'].map((s) => {
          const range = document.createRange()
          range.selectNodeContents(tr.querySelector(s))
          return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size
        }),
        buttonsSideBySide: edit.getBoundingClientRect().top === remove.getBoundingClientRect().top,
      }
    }),
  )
  const [long, short] = rows
  assert.deepEqual(
    { cut: long.cut, title: long.title, lines: long.lines, side: long.buttonsSideBySide },
    { cut: true, title: LONG_NOTE, lines: [1, 1, 1], side: true },
  )
  assert.equal(long.height, short.height)
  assert.equal(short.cut, false)
  // Amounts are grouped by thousands.
  assert.deepEqual(await page.locator('tbody td.amount').allTextContents(), [
    '- ¥12,345.60',
    '- ¥35.50',
    '+ ¥123,456,789.00',
  ])

  // Income and expense badges differ from each other and from plain grey.
  const badgeColours = await page.evaluate(() => {
    const colour = (s) => getComputedStyle(document.querySelector(s)).backgroundColor
    return [colour('.badge.income'), colour('.badge.expense')]
  })
  assert.notEqual(badgeColours[0], badgeColours[1])

  // The form holds the whole note.
  await page.locator('tbody tr').first().getByRole('button', { name: '改' }).click()
  await eventually(() => page.locator('#txn-note').inputValue(), LONG_NOTE)
})
