// The common categories a new ledger is offered in one click, on 分类管理
// and in the form while a type has none.
import { createCategory } from '../api'

export const COMMON_CATEGORIES = [
  { type: 'expense', name: '餐饮', icon: '🍜' },
  { type: 'expense', name: '交通', icon: '🚌' },
  { type: 'expense', name: '购物', icon: '🛍️' },
  { type: 'expense', name: '居住', icon: '🏠' },
  { type: 'expense', name: '娱乐', icon: '🎮' },
  { type: 'expense', name: '医疗', icon: '💊' },
  { type: 'income', name: '工资', icon: '💰' },
  { type: 'income', name: '奖金', icon: '🎁' },
  { type: 'income', name: '理财', icon: '📈' },
]

// commonNames lists the names of one type's common categories: "餐饮、交通…".
export function commonNames(type) {
  return COMMON_CATEGORIES.filter((c) => c.type === type)
    .map((c) => c.name)
    .join('、')
}

// addCommonCategories creates those not yet in `existing` (same name and
// type), one by one through the API as if typed in; a failure stops there
// and is thrown.
export async function addCommonCategories(existing = []) {
  const have = new Set(existing.map((c) => `${c.type}/${c.name}`))
  for (const c of COMMON_CATEGORIES) {
    if (!have.has(`${c.type}/${c.name}`)) {
      await createCategory({ ...c, sort_order: 0 })
    }
  }
}
