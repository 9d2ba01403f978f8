import assert from 'node:assert/strict'
import { test } from 'node:test'
import { WIDTHS, api, apiRequests, eventually, openBrowser, showFilters, startApp } from './helpers.mjs'

const amountField = (page) => page.getByPlaceholder('0.00')
const errorText = (page) => page.locator('.form .error').textContent()
const saveButton = (page) => page.getByRole('button', { name: '保存' })

async function seed(client) {
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '🍜' })
  const travel = await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  return { food, travel, pay }
}

for (const width of WIDTHS) {
  test(`amounts are read exactly and refused with what is wrong (${width} px)`, async (t) => {
    const base = await startApp(t)
    const { food } = await seed(api(base))
    const page = await openBrowser(t, { width })
    const requests = apiRequests(page)
    await page.goto(`${base}/#/edit`)
    await eventually(() => page.locator('.form select').inputValue(), String(food.id))

    const notPlain = '金额只能填写数字，例如 12.50'
    for (const [text, message] of [
      ['', '请输入金额'],
      ['0', '金额必须大于 0'],
      ['-5', '金额必须大于 0'],
      ['12.345', '金额最多两位小数'],
      ['1000000000.01', '金额不能超过 1,000,000,000 元'],
      ['1e20', notPlain],
      ['12abc', notPlain],
      ['12¥', notPlain],
      ['+5', notPlain],
      ['12,50', notPlain],
    ]) {
      await amountField(page).fill(text)
      await amountField(page).press('Enter')
      await eventually(() => errorText(page), message)
      // The field keeps what was typed.
      assert.equal(await amountField(page).inputValue(), text)
    }
    assert.ok(!requests.some((r) => r.startsWith('POST')), requests.join('\n'))

    await amountField(page).fill('1,000,000,000')
    await saveButton(page).click()
    await eventually(() => page.url(), `${base}/#/`)
    const [stored] = (await api(base).get('/api/transactions')).items
    assert.equal(stored.amount, 100000000000)
  })
}

test('switching the type re-picks the category and never sends one of the other type', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  const travel = await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
  const page = await openBrowser(t)
  const requests = apiRequests(page)
  const select = page.locator('.form select')

  // No income category: the expense one chosen before is not kept.
  await page.goto(`${base}/#/edit`)
  await eventually(() => select.locator('option').allTextContents(), ['餐饮', '交通'])
  await select.selectOption(String(travel.id))
  await page.getByRole('button', { name: '收入', exact: true }).click()
  assert.equal(await select.inputValue(), '')
  await amountField(page).fill('88')
  await saveButton(page).click()
  assert.equal(await errorText(page), '请选择分类')
  assert.ok(!requests.some((r) => r.startsWith('POST')), requests.join('\n'))

  // With one, the switch picks it; switching back picks the first expense one.
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  await page.reload()
  await eventually(() => select.inputValue(), String(food.id))
  await select.selectOption(String(travel.id))
  await page.getByRole('button', { name: '收入', exact: true }).click()
  assert.equal(await select.inputValue(), String(pay.id))
  await page.getByRole('button', { name: '支出', exact: true }).click()
  assert.equal(await select.inputValue(), String(food.id))
  await page.getByRole('button', { name: '收入', exact: true }).click()
  await amountField(page).fill('88')
  await saveButton(page).click()
  await eventually(() => page.url(), `${base}/#/`)
  const { items } = await client.get('/api/transactions')
  assert.deepEqual(
    items.map((x) => [x.type, x.category_id, x.amount]),
    [['income', pay.id, 8800]],
  )
})

for (const width of WIDTHS) {
  test(`保存 sends once, says 已保存 and returns to the list (${width} px)`, async (t) => {
    const base = await startApp(t)
    await seed(api(base))
    const page = await openBrowser(t, { width })
    const requests = apiRequests(page)
    // The save is held at the server's door until released.
    let release
    const held = new Promise((resolve) => {
      release = resolve
    })
    await page.route('**/api/transactions', async (route) => {
      if (route.request().method() === 'POST') {
        await held
      }
      await route.continue()
    })
    await page.goto(`${base}/#/edit`)
    await eventually(() => page.locator('.form select option').count(), 2)
    await amountField(page).fill('12.50')
    await saveButton(page).dblclick()
    await eventually(() => saveButton(page).isDisabled(), true)
    await amountField(page).press('Enter')
    release()
    await eventually(() => page.getByRole('status').textContent(), '已保存')
    await eventually(() => page.url(), `${base}/#/`)
    assert.equal(requests.filter((r) => r.startsWith('POST')).length, 1, requests.join('\n'))
    const { items } = await api(base).get('/api/transactions')
    assert.deepEqual(
      items.map((x) => x.amount),
      [1250],
    )
    // The confirmation goes away by itself.
    await eventually(() => page.getByRole('status').textContent(), '', 6000)
  })
}

test('a new entry opens on 支出 with the last expense category; 收入 keeps its own; editing keeps the type', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const { food, travel, pay } = await seed(client)
  const salary = await client.post('/api/categories', { name: '奖金', type: 'income', icon: '' })
  const chosen = (page) => async () => [
    await page.locator('.seg [aria-pressed=true]').innerText(),
    await page.locator('.seg [aria-pressed=false]').innerText(),
    await page.locator('#txn-category').inputValue(),
  ]
  const record = async (page, type, categoryId, amount) => {
    await page.goto(`${base}/#/edit`)
    await eventually(() => page.locator('#txn-category option').count(), 2)
    if (type === 'income') await page.getByRole('button', { name: '收入', exact: true }).click()
    await page.locator('#txn-category').selectOption(String(categoryId))
    await amountField(page).fill(amount)
    await saveButton(page).click()
    await eventually(() => page.url(), `${base}/#/`)
  }
  const page = await openBrowser(t)
  await page.goto(`${base}/#/edit`)
  await eventually(chosen(page), ['支出', '收入', String(food.id)])
  await record(page, 'expense', travel.id, '3')
  await record(page, 'income', salary.id, '5')

  // After an income entry the next one is an expense again, in the last
  // expense category; 收入 offers the last income category.
  await page.goto(`${base}/#/edit`)
  await eventually(chosen(page), ['支出', '收入', String(travel.id)])
  await page.getByRole('button', { name: '收入', exact: true }).click()
  await eventually(chosen(page), ['收入', '支出', String(salary.id)])
  await page.reload()
  await eventually(chosen(page), ['支出', '收入', String(travel.id)])

  // Editing an income entry keeps it income.
  const income = (await client.get('/api/transactions?type=income')).items[0]
  await page.goto(`${base}/#/`)
  await page.goto(`${base}/#/edit?id=${income.id}`)
  await eventually(chosen(page), ['收入', '支出', String(salary.id)])

  // Another browser keeps nothing of it.
  const other = await openBrowser(t)
  await other.goto(`${base}/#/edit`)
  await eventually(chosen(other), ['支出', '收入', String(food.id)])

  // A kept category that is gone gives way to the first of its type.
  await client.del(`/api/transactions/${income.id}`)
  await client.del(`/api/categories/${salary.id}`)
  await page.goto(`${base}/#/`)
  await page.goto(`${base}/#/edit`)
  await page.getByRole('button', { name: '收入', exact: true }).click()
  await eventually(chosen(page), ['收入', '支出', String(pay.id)])
})

for (const width of WIDTHS) {
  test(`Chinese keyboards, focus and errors beside their field (${width} px)`, async (t) => {
    const base = await startApp(t)
    const { food } = await seed(api(base))
    const page = await openBrowser(t, { width })
    const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.textContent.trim())
    await page.goto(`${base}/#/`)
    await page.getByRole('link', { name: '记一笔' }).click()
    // The form opens ready for the amount.
    await eventually(focused, 'txn-amount')
    await eventually(() => page.locator('#txn-category').inputValue(), String(food.id))

    // An error stands beside its field and is tied to it.
    await amountField(page).fill('１２．３４５')
    await saveButton(page).click()
    const message = page.locator('#txn-amount-error')
    await eventually(() => message.textContent(), '金额最多两位小数')
    assert.equal(await amountField(page).getAttribute('aria-describedby'), 'txn-amount-error')
    assert.equal(await amountField(page).getAttribute('aria-invalid'), 'true')
    const [field, beside] = [await amountField(page).boundingBox(), await message.boundingBox()]
    assert.ok(beside.y >= field.y + field.height && beside.y - (field.y + field.height) < 30, 'right below the field')

    // Full-width digits, point and yuan mark read as their ASCII forms.
    await amountField(page).fill('￥１２．５')
    await saveButton(page).click()
    await eventually(() => page.url(), `${base}/#/`)
    // Back on the list, the focus is on 记一笔 for the next entry.
    await eventually(focused, '记一笔')
    assert.equal(await message.count(), 0)
    const [saved] = (await api(base).get('/api/transactions')).items
    assert.equal(saved.amount, 1250)

    // The amount range and the page box read them too.
    await showFilters(page)
    await page.getByLabel('最小金额（元）').fill('１２')
    await page.getByLabel('最大金额（元）').fill('￥１３')
    await page.getByRole('button', { name: '查询' }).click()
    await eventually(() => page.url(), `${base}/#/?min=${encodeURIComponent('１２')}&max=${encodeURIComponent('￥１３')}`)
    await eventually(() => page.locator('.pager .muted').textContent(), '第 1 / 1 页（共 1 条）')
    await page.getByLabel('页码').fill('１')
    await page.getByRole('button', { name: '跳转' }).click()
    await eventually(() => page.getByLabel('页码').inputValue(), '')
  })
}
