import assert from 'node:assert/strict'
import { test } from 'node:test'
import { WIDTHS, api, cellTexts, eventually, openBrowser, seriousFindings, startApp } from './helpers.mjs'

const yuan = (fen) => (fen / 100).toFixed(2)
const grouped = (fen) => yuan(fen).replace(/\B(?=(\d{3})+\.)/g, ',')

// A small book: two asset accounts, a card with a limit and a statement
// day that owes for one dinner, and an archived wallet.
async function seed(base) {
  const client = api(base)
  const food = await client.post('/api/categories', {
    name: '餐饮',
    type: 'expense',
    icon: '🍜',
  })
  const pay = await client.post('/api/categories', {
    name: '工资',
    type: 'income',
    icon: '',
  })
  const cash = await client.post('/api/accounts', {
    name: '钱包',
    kind: 'cash',
    opening_balance: 35600,
  })
  const bank = await client.post('/api/accounts', {
    name: '招商银行',
    kind: 'bank',
    opening_balance: 1000000,
  })
  const card = await client.post('/api/accounts', {
    name: '招行信用卡',
    kind: 'credit',
    credit_limit: 3000000,
    statement_day: 5,
    due_day: 23,
  })
  const old = await client.post('/api/accounts', {
    name: '旧钱包',
    kind: 'ewallet',
  })
  await client.put(`/api/accounts/${old.id}`, { archived: true })
  await client.post('/api/transactions', {
    type: 'expense',
    amount: 128800,
    category_id: food.id,
    account_id: card.id,
    note: '家庭聚餐',
    happened_at: '2024-05-02T19:00:00+08:00',
  })
  return { client, food, pay, cash, bank, card, old }
}

const accountOf = async (client, id) => (await client.get('/api/accounts')).find((a) => a.id === id)

for (const width of WIDTHS) {
  test(`账户 groups assets and debts; a card owes, never shows a negative, and 还款 pays its statement (${width} px)`, async (t) => {
    const base = await startApp(t)
    const { client, cash, bank, card } = await seed(base)
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/accounts`)

    const names = (group) => page.getByRole('region', { name: group }).locator('.name').allTextContents()
    await eventually(() => names('资产'), ['钱包', '招商银行', '旧钱包'])
    assert.deepEqual(await names('负债'), ['招行信用卡'])
    assert.deepEqual(await page.locator('.stat-box .v').allTextContents(), [
      '¥10,356.00',
      '¥1,288.00',
      '¥9,068.00',
    ])
    const cardRow = page.getByRole('region', { name: '负债' }).locator('li').first()
    assert.equal(await cardRow.locator('.balance').textContent(), '欠款 ¥1,288.00 · 可用 ¥28,712.00')
    assert.doesNotMatch(await cardRow.textContent(), /-\s*¥/)
    await eventually(() => page.locator('.chart canvas').count(), 1, 10000)

    // 还款 opens a transfer to the card with its statement's amount; the
    // transfer moves the money and is neither income nor expense.
    const { statement } = await accountOf(client, card.id)
    assert.equal(statement.amount, 128800)
    await page.getByRole('link', { name: '还款到招行信用卡' }).click()
    await eventually(() => page.locator('#transfer-to').inputValue(), String(card.id))
    assert.equal(await page.locator('#transfer-amount').inputValue(), yuan(statement.amount))
    assert.equal(await page.locator('#transfer-from').inputValue(), String(cash.id))
    await page.locator('#transfer-from').selectOption(String(card.id))
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => page.getByRole('alert').textContent(), '转出和转入不能是同一个账户')
    await page.locator('#transfer-from').selectOption(String(bank.id))
    await page.locator('#transfer-fee').fill('2')
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => page.url(), `${base}/#/accounts`)
    await eventually(() => cardRow.locator('.balance').textContent(), '欠款 ¥0.00 · 可用 ¥30,000.00')
    assert.equal((await accountOf(client, bank.id)).balance, 1000000 - 128800 - 200)
    const { expense, count } = await client.get('/api/statistics/summary')
    assert.deepEqual([expense, count], [128800 + 200, 2])
  })
}

test('an account’s page lists entries, transfers and adjustments newest first with the balance after each', async (t) => {
  const base = await startApp(t)
  const { client, food, pay, cash, bank } = await seed(base)
  const on = (category, amount, day, note) =>
    client.post('/api/transactions', {
      type: category.type,
      amount,
      category_id: category.id,
      account_id: bank.id,
      note,
      happened_at: `2024-05-${day}T12:00:00+08:00`,
    })
  await on(pay, 500000, '01', '五月工资')
  await on(food, 3000, '03', '午饭')
  await client.post('/api/transfers', {
    from_account_id: bank.id,
    to_account_id: cash.id,
    amount: 20000,
    fee: 100,
    note: '取现',
    happened_at: '2024-05-04T09:00:00+08:00',
  })
  const page = await openBrowser(t)
  await page.goto(`${base}/#/accounts/${bank.id}`)
  await eventually(
    () => page.locator('.standing').textContent(),
    `¥${grouped(1000000 + 500000 - 3000 - 20000 - 100)}`,
  )

  // 核对余额: the bank says ¥14,700.00; the difference is recorded.
  await page.getByRole('button', { name: '核对余额' }).click()
  const dialog = page.getByRole('dialog')
  await dialog.getByLabel('实际余额（元）').fill('14700')
  await dialog.getByLabel('核对时间').fill('2024-05-05T08:00')
  await dialog.getByRole('button', { name: '核对' }).click()
  await eventually(() => dialog.getByRole('status').textContent(), '已记录余额调整 -¥69.00')
  await dialog.getByRole('button', { name: '完成' }).click()

  const rows = () => cellTexts(page).then((r) => r.map((cells) => cells.slice(0, 5)))
  await eventually(rows, [
    ['2024-05-05 08:00', '余额调整', '-', '- ¥69.00', '¥14,700.00'],
    ['2024-05-04 09:00', '手续费', '-', '- ¥1.00', '¥14,769.00'],
    ['2024-05-04 09:00', '转出 → 钱包', '取现', '- ¥200.00', '¥14,770.00'],
    ['2024-05-03 12:00', '🍜 餐饮', '午饭', '- ¥30.00', '¥14,970.00'],
    ['2024-05-01 12:00', '工资', '五月工资', '+ ¥5,000.00', '¥15,000.00'],
  ])
  // The fee is changed with its transfer, not as an entry of its own.
  const links = await page
    .locator('tbody td.actions a')
    .evaluateAll((as) => as.map((a) => a.getAttribute('href')))
  assert.deepEqual(links.slice(0, 2), ['#/transfer?id=1', '#/transfer?id=1'])
  // The adjustment is no expense: the summary holds the entries and the fee.
  const { expense } = await client.get('/api/statistics/summary')
  assert.equal(expense, 128800 + 3000 + 100)
})

test('the entry form offers the accounts not archived and starts on the last one used', async (t) => {
  const base = await startApp(t)
  const { client, food, bank, card } = await seed(base)
  const page = await openBrowser(t)
  const picker = page.locator('#txn-account')
  await page.goto(`${base}/#/edit`)
  await eventually(
    () => picker.locator('option').allTextContents(),
    ['不指定', '钱包', '招商银行', '招行信用卡'],
  )
  assert.equal(await picker.inputValue(), '')
  await picker.selectOption(String(card.id))
  await page.locator('#txn-amount').fill('35.5')
  await page.getByRole('button', { name: '保存' }).click()
  await eventually(() => page.url(), `${base}/#/`)

  await page.goto(`${base}/#/edit`)
  await eventually(() => picker.inputValue(), String(card.id))
  // An account's page opens the form on that account.
  await page.goto(`${base}/#/accounts/${bank.id}`)
  // The page's own link, once the page is there (the navigation has one too).
  const pageLink = page.locator(`a[href*="account=${bank.id}"]`, { hasText: '记一笔' })
  await pageLink.click()
  await eventually(() => picker.inputValue(), String(bank.id))

  const { items } = await client.get(`/api/transactions?account_id=${card.id}`)
  assert.deepEqual(
    items.map((x) => [x.amount, x.category_id, x.account_id]),
    [
      [3550, food.id, card.id],
      [128800, food.id, card.id],
    ],
  )
})

test('a new book is offered the common accounts in one click, beside the common categories', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const page = await openBrowser(t)
  await page.goto(`${base}/#/categories`)
  await page.getByRole('button', { name: '一键添加常用分类' }).waitFor()
  const offer = page.getByRole('button', { name: '一键添加常用账户' })
  await offer.click()
  await offer.waitFor({ state: 'detached' })
  const created = await client.get('/api/accounts')
  assert.deepEqual(
    created.map((a) => [a.name, a.kind, a.balance]),
    [
      ['现金', 'cash', 0],
      ['银行卡', 'bank', 0],
      ['信用卡', 'credit', 0],
      ['支付宝', 'ewallet', 0],
      ['微信零钱', 'ewallet', 0],
    ],
  )
  // 账户 shows them; with none it would offer the same.
  await page.getByRole('link', { name: '账户' }).click()
  await eventually(() => page.locator('.account-list .name').count(), 5)
})

for (const width of WIDTHS) {
  for (const colorScheme of ['light', 'dark']) {
    test(`the accounts' views fit and have no serious accessibility finding at ${width} px, ${colorScheme}`, async (t) => {
      const base = await startApp(t)
      const { bank, card } = await seed(base)
      const page = await openBrowser(t, { width, colorScheme })
      const check = async (what) => {
        assert.deepEqual(await seriousFindings(page), [], what)
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth)
        assert.ok(overflow <= 0, `${what}: ${overflow} px wider than the window`)
      }
      await page.goto(`${base}/#/accounts`)
      await page.locator('.chart canvas').waitFor()
      await check('账户')
      await page.getByRole('button', { name: '编辑' }).nth(3).click()
      await page.getByLabel('信用额度（元，选填）').waitFor()
      await page.getByLabel('名称').fill('')
      await page.getByRole('button', { name: '保存' }).click()
      await page.getByRole('dialog').getByRole('alert').waitFor()
      await check('the editor of a card with a message')
      await page.keyboard.press('Escape')
      await page.getByRole('button', { name: '核对余额' }).first().click()
      await page.getByRole('dialog').waitFor()
      await check('核对余额')
      await page.keyboard.press('Escape')
      await page.goto(`${base}/#/accounts/${card.id}`)
      await page.locator('tbody td.after').first().waitFor()
      await check('a card’s page')
      await page.goto(`${base}/#/transfer?to=${card.id}&from=${bank.id}`)
      await page.getByRole('button', { name: '保存' }).click()
      await page.getByRole('alert').waitFor()
      await check('转账 with a message')
      await page.goto(`${base}/#/edit`)
      await page.locator('#txn-account option').first().waitFor({ state: 'attached' })
      await check('the entry form with its account picker')
    })
  }
}
