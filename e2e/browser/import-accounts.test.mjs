import assert from 'node:assert/strict'
import { test } from 'node:test'
import { WIDTHS, api, cellTexts, eventually, openBrowser, seriousFindings, startApp } from './helpers.mjs'

// A WeChat bill: a repayment from 零钱 to a credit card, a withdrawal from
// 零钱 to a bank card with a service fee, and two purchases.
const WECHAT = [
  '微信支付账单明细,,,,,,,,,,',
  '----------------------微信支付账单明细列表--------------------,,,,,,,,,,',
  '交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注',
  '2024-05-06 10:00:00,信用卡还款,招商银行信用卡(8888),/,/,¥500.00,零钱,支付成功,4300005,/,/',
  '2024-05-05 09:00:00,零钱提现,工商银行(1234),/,/,¥100.00,工商银行(1234),提现已到账,4300004,/,服务费¥0.10',
  '2024-05-04 19:20:00,商户消费,咖啡店,拿铁,支出,¥26.00,零钱,支付成功,4300003,M1,/',
  '2024-05-03 12:00:00,商户消费,超市,牛奶,支出,¥12.00,工商银行(1234),支付成功,4300002,M2,/',
  '',
].join('\n')

for (const width of WIDTHS) {
  for (const colorScheme of ['light', 'dark']) {
    test(`a WeChat bill's ways of paying are mapped to accounts and its neutral rows become transfers at ${width} px, ${colorScheme}`, async (t) => {
      const base = await startApp(t)
      const client = api(base)
      const make = (name, kind) => client.post('/api/accounts', { name, kind })
      const wallet = await make('微信零钱', 'ewallet')
      const bank = await make('工商银行卡', 'bank')
      const card = await make('招商信用卡', 'credit')
      const page = await openBrowser(t, { width, colorScheme })
      const check = async (what) => {
        assert.deepEqual(await seriousFindings(page), [], what)
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth)
        assert.ok(overflow <= 0, `${what}: ${overflow} px wider than the window`)
      }

      await page.goto(`${base}/#/import`)
      await page.getByLabel('选择文件').setInputFiles({
        name: '微信支付账单.csv',
        mimeType: 'text/csv',
        buffer: Buffer.from(WECHAT, 'utf8'),
      })
      const transfers = page.locator('.import-accounts .transfer-count')
      await eventually(() => transfers.textContent(), '两边都已选账户的 0 行将记为转账。')
      assert.deepEqual(await page.locator('.import-accounts label').allTextContents(), [
        '工商银行(1234)（2 行）',
        '零钱（2 行）',
        '招商银行信用卡(8888)（1 行）',
        '零钱（1 行）',
      ])
      await check('the import page with its account pickers')

      // 零钱 is one choice, whichever list it is chosen in.
      await page.locator('#method-1').selectOption(String(wallet.id))
      await eventually(() => page.locator('#counterpart-1').inputValue(), String(wallet.id))
      await page.locator('#method-0').selectOption(String(bank.id))
      await eventually(() => transfers.textContent(), '两边都已选账户的 1 行将记为转账。')
      await page.locator('#counterpart-0').selectOption(String(card.id))
      await eventually(() => transfers.textContent(), '两边都已选账户的 2 行将记为转账。')
      await check('the import page with its accounts chosen')

      await page.getByRole('button', { name: '导入 2 条流水和 2 笔转账' }).click()
      await page.waitForURL(`${base}/#/`)

      await page.goto(`${base}/#/accounts/${wallet.id}`)
      // Newest first (the bill's wall clocks read in the server's zone).
      const rows = () => cellTexts(page).then((r) => r.map((cells) => cells.slice(1, 4)))
      await eventually(rows, [
        ['转出 → 招商信用卡', '信用卡还款 招商银行信用卡(8888)', '- ¥500.00'],
        ['手续费', '-', '- ¥0.10'],
        ['转出 → 工商银行卡', '零钱提现 工商银行(1234)', '- ¥100.00'],
        ['未分类', '咖啡店 拿铁', '- ¥26.00'],
      ])
      await check('the wallet’s page with the imported transfers')
    })
  }
}
