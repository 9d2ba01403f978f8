import assert from 'node:assert/strict'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { test } from 'node:test'
import { wechatBillRows, xlsxBytes } from '../../web/src/testing/xlsxFixture.js'
import { api, apiRequests, eventually, openBrowser, recordDialogs, startApp, WIDTHS } from './helpers.mjs'

const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'

// The preview's entries as [line, type, amount, category, note].
const previewRows = (page) =>
  page
    .locator('table.entries tbody tr')
    .evaluateAll((rows) => rows.map((r) => [0, 2, 3, 4, 5].map((i) => r.cells[i]?.textContent.trim() ?? '')))

const pick = (page, name, buffer, mimeType = XLSX_TYPE) =>
  page.getByLabel('选择文件').setInputFiles({ name, mimeType, buffer: Buffer.from(buffer) })

test('a WeChat .xlsx bill is previewed and imported as its CSV would be', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const page = await openBrowser(t)
  await page.goto(`${base}/#/import`)
  const bill = wechatBillRows(0)
  bill.push(
    [
      '2024-05-04 19:20:00',
      '商户消费',
      '喜茶',
      '拿铁, 大杯',
      '支出',
      '¥26.00',
      '零钱',
      '支付成功',
      '4200001',
      'M1',
      '/',
    ],
    // A spreadsheet keeps times as numbers in a date style.
    [{ date: 45416.5 }, '微信红包', '李四', '/', '收入', '¥50.00', '/', '已存入零钱', '4200002', '/', '/'],
  )
  // The same bill as WeChat's CSV, its time cell as the CSV writes it.
  const csv = bill
    .map((cells) => cells.map((c) => (c.date ? '2024-05-04 12:00:00' : /,/.test(c) ? `"${c}"` : c)).join(','))
    .join('\n')
  await pick(page, '微信支付账单.csv', new TextEncoder().encode(csv), 'text/csv')
  await eventually(() => page.locator('.layout').textContent(), '微信支付账单')
  const fromCsv = await previewRows(page)
  assert.equal(fromCsv.length, 2)

  await pick(page, '微信支付账单.xlsx', xlsxBytes(bill))
  await eventually(() => page.getByText('微信支付账单.xlsx（Excel 表格）').count(), 1)
  await eventually(() => previewRows(page), fromCsv)
  await page.getByRole('button', { name: '导入 2 条流水' }).click()
  await page.waitForURL(`${base}/#/`)
  const items = (await client.get('/api/transactions')).items
  assert.deepEqual(items.map((i) => [i.amount, i.happened_at.slice(0, 19)]).sort(), [
    [2600, '2024-05-04T19:20:00'],
    [5000, '2024-05-04T12:00:00'],
  ])
})

// Its speed is bench/xlsx_read.mjs's: here only that a large bill is read whole.
test('a WeChat .xlsx bill of 20,000 rows is read whole in the page', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t)
  await page.goto(`${base}/#/import`)
  await pick(page, '微信支付账单.xlsx', xlsxBytes(wechatBillRows(20_000)))
  await eventually(() => page.locator('.layout').textContent(), '微信支付账单', 20_000)
  await eventually(
    () => page.locator('caption').textContent(),
    '将导入的流水：共 20000 行，显示前 200 行',
    20_000,
  )
})

test('a bad or broken file gets a plain message and nothing is sent', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t)
  await page.goto(`${base}/#/import`)
  const sent = apiRequests(page)
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-big-'))
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }))
  const big = path.join(dir, '账单.csv')
  fs.writeFileSync(big, '')
  fs.truncateSync(big, 64 * 1024 * 1024 + 1)
  const good = xlsxBytes(wechatBillRows(2))
  const cases = [
    [
      'another table',
      () =>
        pick(
          page,
          '表格.xlsx',
          xlsxBytes([
            ['日期', '金额'],
            ['2024-05-01', 12],
          ]),
        ),
      '这个 .xlsx 表格不是微信支付账单（第一张表中没有「交易时间」「交易对方」「金额(元)」等列）：其他表格请另存为 CSV 后再选择。',
    ],
    [
      'a damaged zip',
      () => pick(page, '微信支付账单.xlsx', good.slice(0, good.length - 40)),
      '文件已损坏，无法作为 .xlsx 表格读取：请重新下载账单后再选择。',
    ],
    [
      'an encrypted file',
      () => pick(page, '微信支付账单.xlsx', [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0, 0, 0]),
      '文件已加密（或是旧版 .xls 表格），无法读取：请在表格软件中取消密码，另存为 .xlsx 或 CSV 后再选择。',
    ],
    [
      'a file over 64 MiB',
      () => page.getByLabel('选择文件').setInputFiles(big),
      '文件超过 64 MiB，无法导入：请分几段时间导出账单，再逐个导入。',
    ],
  ]
  for (const [what, choose, message] of cases) {
    await choose()
    await eventually(() => page.locator('.card').first().getByRole('alert').textContent(), message).catch(
      (e) => {
        throw new Error(`${what}: ${e.message}`)
      },
    )
    assert.equal(await page.locator('table.entries').count(), 0, what)
  }
  assert.deepEqual(
    sent.filter((r) => r.includes('/api/import')),
    [],
  )
})

test('a JD bill’s own spending line shows beside the counted spending, and says when they differ', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t)
  await page.goto(`${base}/#/import`)
  const jd = (stated) =>
    [
      '京东账号名：tester',
      `支出：2笔，${stated}元`,
      '交易时间,商户名称,交易说明,金额,收/付款方式,交易状态,收/支,交易分类,交易订单号,商家订单号,备注',
      '2024-07-05 10:00:00,京东商城,退款-洗衣液,89.84,招商银行,退款成功,不计收支,日用百货,3001_1,,',
      '2024-07-03 09:00:00,京东商城,洗衣液等,131.77(已退款89.84),招商银行,交易成功,支出,日用百货,3001,,',
      '2024-07-01 12:00:00,京东到家,水果,25.00,微信支付,交易成功,支出,食品饮料,3003,,',
      '',
    ].join('\n')
  const summary = () => page.locator('.bill-summary').innerText()
  await pick(page, '京东账单.csv', new TextEncoder().encode(jd('66.93')), 'text/csv')
  await eventually(() => page.locator('.layout').textContent(), '京东账单')
  await eventually(summary, '账单自带的合计：支出 2 笔，66.93 元；预览计入：支出 2 笔，66.93 元。')

  await pick(page, '京东账单2.csv', new TextEncoder().encode(jd('156.77')), 'text/csv')
  await eventually(
    summary,
    '账单自带的合计：支出 2 笔，156.77 元；预览计入：支出 2 笔，66.93 元。\n\n两者不一致：请核对下面的流水和跳过的行。',
  )
})
