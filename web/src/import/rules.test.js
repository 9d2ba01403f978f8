import { describe, expect, it } from 'vitest'
import { learnedRule, ruleAction, ruleBody, ruleConditions, ruleForm } from './rules'

const rule = (over) => ({
  id: 3,
  position: 1,
  field: 'counterparty',
  op: 'contains',
  text: '美团',
  type: null,
  min_amount: null,
  max_amount: null,
  layout: null,
  category_id: 7,
  account_id: null,
  ignore: false,
  ...over,
})

describe('a rule in words', () => {
  it.each([
    ['the text alone', {}, '交易对方 包含「美团」'],
    [
      'every condition',
      { field: 'item', op: 'starts_with', type: 'expense', min_amount: 1000, max_amount: 5050, layout: 'jd' },
      '商品 开头是「美团」，支出，10.00–50.50 元，京东账单',
    ],
    [
      'a lower bound of zero is a bound',
      { op: 'equals', min_amount: 0 },
      '交易对方 等于「美团」，0.00 元及以上',
    ],
    ['an upper bound only', { field: 'note', max_amount: 99 }, '备注 包含「美团」，0.99 元及以下'],
  ])('%s', (_, over, text) => expect(ruleConditions(rule(over))).toBe(text))

  it('names its action, a deleted category too', () => {
    const cats = new Map([[7, { id: 7, name: '餐饮' }]])
    expect(ruleAction(rule(), cats)).toBe('记为「餐饮」')
    expect(ruleAction(rule({ category_id: 8 }), cats)).toBe('记为已删除的分类')
    expect(ruleAction(rule({ ignore: true, category_id: null }), cats)).toBe('忽略（不导入）')
  })
})

describe('the rule form', () => {
  it('gives back the rule it was filled from', () => {
    const full = rule({ type: 'income', min_amount: 0, max_amount: 12345, layout: 'wechat' })
    const body = { ...full }
    delete body.id
    delete body.position
    expect(ruleBody(ruleForm(full))).toEqual({ body })
    expect(ruleBody({ ...ruleForm(rule({ ignore: true, category_id: null })), categoryId: '' })).toEqual({
      body: expect.objectContaining({ ignore: true, category_id: null }),
    })
  })

  it.each([
    ['blank text', { text: '  ' }, '请填写要匹配的文字'],
    ['no category and no ignore', { categoryId: '' }, '请选择分类，或选择忽略'],
    ['bounds the wrong way round', { min: '50', max: '10' }, '最小金额不能大于最大金额'],
    ['a bound that is no amount', { max: 'abc' }, '金额只能填写数字，例如 12.50'],
    ['a negative bound', { min: '-1' }, '金额不能为负数'],
  ])('refuses %s', (_, over, error) => {
    expect(ruleBody({ ...ruleForm(rule()), ...over })).toEqual({ error })
  })

  it('trims the text it sends', () => {
    expect(ruleBody({ ...ruleForm(rule()), text: ' 美团外卖 ' }).body.text).toBe('美团外卖')
  })
})

describe('the rule a correction proposes', () => {
  const food = { id: 7, name: '餐饮' }
  it('matches the counterparty exactly, for the row’s type only', () => {
    const proposal = learnedRule({ counterparty: ' 喜茶 ', note: '喜茶 拿铁', type: 'expense' }, food)
    expect(proposal.question).toBe('以后「交易对方 喜茶」都记为「餐饮」？')
    expect(proposal.body).toMatchObject({
      field: 'counterparty',
      op: 'equals',
      text: '喜茶',
      type: 'expense',
      category_id: 7,
    })
  })

  it('falls back on the note where the file has no counterparty, and on nothing without either', () => {
    expect(learnedRule({ counterparty: '', note: '午饭', type: 'expense' }, food).question).toBe(
      '以后「备注 午饭」都记为「餐饮」？',
    )
    expect(learnedRule({ note: ' ', type: 'income' }, food)).toBeNull()
  })
})
