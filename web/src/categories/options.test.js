import { expect, test } from 'vitest'
import { categoryGroups } from './options'

const cat = (id, name, type, parent_id = null, icon = '') => ({ id, name, type, parent_id, icon })
const CATS = [
  cat(1, '餐饮', 'expense', null, '🍜'),
  cat(2, '其他', 'expense'),
  cat(3, '其他', 'income'),
  cat(4, '外卖', 'expense', 1),
  cat(5, '夜宵', 'expense', 4),
  cat(6, '工资', 'income'),
  cat(7, '孤儿', 'expense', 99),
]
const shape = (groups) => groups.map((g) => [g.label, g.options.map((o) => `${o.value}:${o.label}`)])

test('both types: one group each, sub-categories under their parent, a lost parent at the top', () => {
  expect(shape(categoryGroups(CATS))).toEqual([
    ['支出', ['1:🍜 餐饮', '4:└ 外卖', '5:└ └ 夜宵', '2:其他', '7:孤儿']],
    ['收入', ['3:其他', '6:工资']],
  ])
})

test('one type lists only its own', () => {
  expect(shape(categoryGroups(CATS, 'income'))).toEqual([['收入', ['3:其他', '6:工资']]])
  expect(categoryGroups([], 'expense')).toEqual([])
})

test('a loop of parents ends rather than repeats', () => {
  const loop = [cat(1, 'a', 'expense', 2), cat(2, 'b', 'expense', 1), cat(3, 'c', 'expense')]
  expect(shape(categoryGroups(loop))).toEqual([['支出', ['3:c']]])
})
