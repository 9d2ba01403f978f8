// Recurring rules over real HTTP: a rule that starts in the past is caught
// up at once, confirm-mode dates are decided once, the coming dates are
// listed, and every refusal reads in plain words.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)

// The local date `offset` days from today, as YYYY-MM-DD (the server runs in
// this process's zone).
function day(offset) {
  const d = new Date()
  d.setDate(d.getDate() + offset)
  const pad = (n) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

const ids = {}

test('setting up categories', async () => {
  for (const [key, name, type] of [['rent', '房租', 'expense'], ['pay', '工资', 'income']]) {
    const res = await api.post('/api/categories', { name, type })
    assert.equal(res.status, 201, res.text)
    ids[key] = res.json.id
  }
})

test('a daily rule begun 59 days ago writes the 60 entries at once, each on its own date', async () => {
  const start = day(-59)
  const res = await api.post('/api/recurring', {
    type: 'expense', amount: 1500, category_id: ids.rent, note: '早餐', start_date: start, every: 1, unit: 'day',
  })
  assert.equal(res.status, 201, res.text)
  const { id, created_at, updated_at, ...rest } = res.json
  assert.ok(id > 0 && created_at && updated_at)
  assert.deepEqual(rest, {
    type: 'expense', amount: 1500, category_id: ids.rent, account_id: null, note: '早餐', start_date: start,
    every: 1, unit: 'day', end_date: null, count: null, mode: 'auto', time: '09:00', written: 60,
  })
  ids.daily = id

  const listed = await api.get('/api/transactions?size=500')
  assert.equal(listed.json.total, 60)
  const dates = listed.json.items.map((t) => t.happened_at.slice(0, 19)).sort()
  assert.equal(new Set(dates).size, 60)
  assert.equal(dates[0], `${start}T09:00:00`)
  assert.equal(dates[59], `${day(0)}T09:00:00`)
  assert.equal((await api.get('/api/statistics/summary')).json.expense, 60 * 1500)

  // Saving it again writes nothing twice; the rule is listed as saved.
  const again = await api.put(`/api/recurring/${id}`, {
    type: 'expense', amount: 1500, category_id: ids.rent, note: '早餐', start_date: start, unit: 'day',
  })
  assert.equal(again.status, 200, again.text)
  assert.equal(again.json.written, 0)
  assert.deepEqual((await api.get('/api/recurring')).json.map((r) => r.id), [id])
})

test('confirm-mode dates wait in order and are each decided once', async () => {
  const res = await api.post('/api/recurring', {
    type: 'income', amount: 800000, category_id: ids.pay, note: '工资', start_date: day(-14), every: 1,
    unit: 'week', mode: 'confirm', time: '18:30',
  })
  assert.equal(res.status, 201, res.text)
  assert.equal(res.json.written, 0)
  const rule = res.json.id
  const pending = await api.get('/api/recurring/pending')
  assert.deepEqual(pending.json, [day(-14), day(-7), day(0)].map((date) => ({
    rule_id: rule, date, type: 'income', amount: 800000, category_id: ids.pay, account_id: null, note: '工资',
  })))

  const confirmed = await api.post(`/api/recurring/pending/${rule}/${day(-14)}/confirm`, { amount: 812345 })
  assert.equal(confirmed.status, 201, confirmed.text)
  assert.equal(confirmed.json.amount, 812345)
  assert.equal(confirmed.json.happened_at.slice(0, 19), `${day(-14)}T18:30:00`)
  assert.equal((await api.post(`/api/recurring/pending/${rule}/${day(-7)}/confirm`)).status, 201)
  assert.equal((await api.post(`/api/recurring/pending/${rule}/${day(0)}/skip`)).status, 204)

  const decided = '这一期已经确认或跳过，不能再次操作'
  for (const [path, status, error] of [
    [`${rule}/${day(-14)}/confirm`, 409, decided],
    [`${rule}/${day(0)}/confirm`, 409, decided],
    [`${rule}/${day(-7)}/skip`, 409, decided],
    [`${rule}/${day(-13)}/confirm`, 404, `这一期没有待确认的记账: ${rule} ${day(-13)}`],
    [`${rule}/2024-02-30/confirm`, 400, '日期必须为 YYYY-MM-DD 格式的有效日期'],
    [`x/${day(0)}/skip`, 400, '非法周期记账ID'],
  ]) {
    const res = await api.post(`/api/recurring/pending/${path}`)
    assert.deepEqual([res.status, res.json], [status, { error }], path)
  }
  assert.deepEqual((await api.get('/api/recurring/pending')).json, [])
  assert.equal((await api.get('/api/statistics/summary')).json.income, 812345 + 800000)
})

test('upcoming lists the coming dates of every rule, by date', async () => {
  const monthly = await api.post('/api/recurring', {
    type: 'expense', amount: 300000, category_id: ids.rent, note: '房租', start_date: day(1), unit: 'month',
    count: 3,
  })
  assert.equal(monthly.status, 201, monthly.text)
  assert.equal(monthly.json.written, 0)

  const upcoming = await api.get('/api/recurring/upcoming')
  assert.equal(upcoming.status, 200)
  // Daily: tomorrow to 30 days on; weekly: every seventh day; monthly: tomorrow.
  const byRule = (id) => upcoming.json.filter((o) => o.rule_id === id).map((o) => o.date)
  assert.deepEqual(byRule(ids.daily), Array.from({ length: 30 }, (_, i) => day(i + 1)))
  assert.deepEqual(byRule(monthly.json.id), [day(1)])
  const dates = upcoming.json.map((o) => o.date)
  assert.deepEqual(dates, [...dates].sort())
  assert.deepEqual(upcoming.json.find((o) => o.rule_id === monthly.json.id), {
    rule_id: monthly.json.id, date: day(1), type: 'expense', amount: 300000, category_id: ids.rent,
    account_id: null, note: '房租',
  })
  const year = await api.get('/api/recurring/upcoming?days=400')
  assert.equal(year.json.filter((o) => o.rule_id === monthly.json.id).length, 3)
  assert.equal(year.json.filter((o) => o.rule_id === ids.daily).length, 400)
})

test('refusals: fields, category, account, days, unknown rules', async () => {
  const rule = { type: 'expense', amount: 100, category_id: ids.rent, start_date: day(0), unit: 'month' }
  for (const [change, error] of [
    [{ unit: 'quarter' }, '周期单位必须为 day、week、month 或 year'],
    [{ every: 367 }, '间隔必须为 1–366 之间的整数'],
    [{ start_date: '2024/01/01' }, '开始日期必须为 YYYY-MM-DD 格式的有效日期'],
    [{ end_date: '2000-01-01' }, '结束日期不能早于开始日期'],
    [{ count: 0 }, '次数必须为正整数'],
    [{ mode: 'maybe' }, '模式必须为 auto 或 confirm'],
    [{ time: '9:00' }, '时间必须为 HH:MM 格式'],
    [{ amount: 100000000001 }, '金额不能超过 100000000000 分(10 亿元)'],
    [{ category_id: 999999 }, '分类不存在: 999999'],
    [{ category_id: ids.pay }, '分类类型与记账类型不符'],
    [{ account_id: 5 }, '账户不存在: 5'],
    [{ colour: 'red' }, '请求体解析失败: json: unknown field "colour"'],
  ]) {
    const res = await api.post('/api/recurring', { ...rule, ...change })
    assert.deepEqual([res.status, res.json], [400, { error }], JSON.stringify(change))
  }
  for (const days of ['0', '401', 'abc', '']) {
    const res = await api.get(`/api/recurring/upcoming?days=${days}`)
    assert.deepEqual([res.status, res.json], [400, { error: 'days 必须在 1–400 之间' }], days)
  }
  assert.deepEqual((await api.put('/api/recurring/999', rule)).json, { error: '周期记账不存在: 999' })
  const gone = await api.del('/api/recurring/999')
  assert.deepEqual([gone.status, gone.json], [404, { error: '周期记账不存在: 999' }])
})

test('deleting a rule keeps the entries it wrote', async () => {
  const before = (await api.get('/api/transactions?size=1')).json.total
  assert.equal((await api.del(`/api/recurring/${ids.daily}`)).status, 204)
  assert.equal((await api.get('/api/transactions?size=1')).json.total, before)
  assert.ok(!(await api.get('/api/recurring/upcoming')).json.some((o) => o.rule_id === ids.daily))
})
