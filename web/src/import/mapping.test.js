import { expect, test } from 'vitest'
import { importQuery } from '../api'
import { mapChoices, mappingKey, mappingRows } from './mapping'

test('a bill category of both types is mapped once per type; one of a single type as before', () => {
  const rows = mappingRows([
    { name: '转账', type: 'income' },
    { name: '餐饮', type: 'expense' },
    { name: '转账', type: 'expense' },
    { name: '餐饮', type: 'expense' },
  ])
  expect(rows.map((r) => [r.name, r.type, r.both])).toEqual([
    ['转账', 'income', true],
    ['餐饮', 'expense', false],
    ['转账', 'expense', true],
  ])
  const chosen = {
    [mappingKey('转账', 'income')]: '4',
    [mappingKey('转账', 'expense')]: '',
    [mappingKey('餐饮', 'expense')]: '9',
  }
  expect(mapChoices(rows, chosen)).toEqual([
    ['转账', '4', 'income'],
    ['餐饮', '9'],
  ])
  expect(decodeURIComponent(importQuery({ map: mapChoices(rows, chosen) }))).toBe(
    '?map_income=转账:4&map=餐饮:9',
  )
  expect(mapChoices(rows, {})).toEqual([])
})
