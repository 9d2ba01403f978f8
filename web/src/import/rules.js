// Rules as a person reads and writes them: the words for their fields,
// operators and conditions, the form behind the rule editor, and the rule a
// correction in the import preview proposes.
import { fenToYuan, parseAmountBound, typeLabels } from '../format/format'

export const RULE_FIELDS = [
  ['counterparty', '交易对方'],
  ['item', '商品'],
  ['payment', '支付方式'],
  ['bill_category', '账单分类'],
  ['note', '备注'],
]
export const RULE_OPS = [
  ['contains', '包含'],
  ['equals', '等于'],
  ['starts_with', '开头是'],
]
// '' is any layout.
export const RULE_LAYOUTS = [
  ['', '任何来源'],
  ['alipay', '支付宝账单'],
  ['wechat', '微信支付账单'],
  ['jd', '京东账单'],
  ['mavrel', '本程序导出的 CSV'],
  ['columns', '按列含义读取的表格'],
]

const label = (pairs, key) => pairs.find(([k]) => k === key)?.[1] ?? key

// ruleConditions names what a rule matches: "交易对方 包含「美团」，支出，
// 10.00 元以上，支付宝账单".
export function ruleConditions(rule) {
  const parts = [`${label(RULE_FIELDS, rule.field)} ${label(RULE_OPS, rule.op)}「${rule.text}」`]
  if (rule.type) parts.push(typeLabels[rule.type])
  const min = rule.min_amount ?? null
  const max = rule.max_amount ?? null
  if (min !== null && max !== null) parts.push(`${fenToYuan(min)}–${fenToYuan(max)} 元`)
  else if (min !== null) parts.push(`${fenToYuan(min)} 元及以上`)
  else if (max !== null) parts.push(`${fenToYuan(max)} 元及以下`)
  if (rule.layout) parts.push(label(RULE_LAYOUTS, rule.layout))
  return parts.join('，')
}

// ruleAction names what a rule does, given the categories by id.
export function ruleAction(rule, categoriesById) {
  if (rule.ignore) return '忽略（不导入）'
  const c = categoriesById.get(rule.category_id)
  return c ? `记为「${c.name}」` : '记为已删除的分类'
}

// The editor's form for a rule (a new rule when none): every value a text.
export function ruleForm(rule = null) {
  const yuan = (fen) => (fen === null || fen === undefined ? '' : fenToYuan(fen))
  return {
    field: rule?.field ?? 'counterparty',
    op: rule?.op ?? 'contains',
    text: rule?.text ?? '',
    type: rule?.type ?? '',
    min: yuan(rule?.min_amount),
    max: yuan(rule?.max_amount),
    layout: rule?.layout ?? '',
    ignore: rule?.ignore ?? false,
    categoryId: rule?.category_id ? String(rule.category_id) : '',
  }
}

// ruleBody gives { body } to send for a form, or { error } in plain words.
export function ruleBody(form) {
  const text = form.text.trim()
  if (text === '') return { error: '请填写要匹配的文字' }
  const min = parseAmountBound(form.min)
  const max = parseAmountBound(form.max)
  const bad = min.error ?? max.error
  if (bad) return { error: bad }
  if (min.fen !== null && max.fen !== null && min.fen > max.fen) return { error: '最小金额不能大于最大金额' }
  if (!form.ignore && form.categoryId === '') return { error: '请选择分类，或选择忽略' }
  return {
    body: {
      field: form.field,
      op: form.op,
      text,
      type: form.type || null,
      min_amount: min.fen,
      max_amount: max.fen,
      layout: form.layout || null,
      category_id: form.ignore ? null : Number(form.categoryId),
      account_id: null,
      ignore: form.ignore,
    },
  }
}

// learnedRule gives what a preview row recategorised to `category` proposes:
// { question, body }, the rule "this counterparty (or, without one, this
// note), of this type, is booked there"; null when the row has neither.
export function learnedRule(entry, category) {
  const party = (entry.counterparty ?? '').trim()
  const note = (entry.note ?? '').trim()
  const [field, text] = party !== '' ? ['counterparty', party] : ['note', note]
  if (text === '') return null
  return {
    question: `以后「${label(RULE_FIELDS, field)} ${text}」都记为「${category.name}」？`,
    body: {
      field,
      op: 'equals',
      text,
      type: entry.type,
      min_amount: null,
      max_amount: null,
      layout: null,
      category_id: category.id,
      account_id: null,
      ignore: false,
    },
  }
}
