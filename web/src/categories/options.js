// Categories as the choices of a select: grouped by type, each parent
// followed by its sub-categories, which are marked as under it.
import { categoryLabel, typeLabels } from '../format/format'

const TYPE_ORDER = ['expense', 'income']
const SUB_MARK = '└ '

// categoryGroups gives [{ type, label, options: [{ value, label }] }] for
// the categories of `type` ('' for both types; each type then is a group of
// its own, so two categories of one name stay apart by their type). Within
// a group the order received is kept; a sub-category follows its parent,
// led by "└ " once per level. A sub-category whose parent is missing stands
// at the top level.
export function categoryGroups(cats, type = '') {
  const types = type ? [type] : TYPE_ORDER
  return types
    .map((t) => ({ type: t, label: typeLabels[t], options: treeOptions(cats.filter((c) => c.type === t)) }))
    .filter((g) => g.options.length > 0)
}

function treeOptions(cats) {
  const ids = new Set(cats.map((c) => c.id))
  const children = new Map()
  for (const c of cats) {
    const parent = ids.has(c.parent_id) ? c.parent_id : null
    if (!children.has(parent)) children.set(parent, [])
    children.get(parent).push(c)
  }
  const options = []
  const seen = new Set()
  const walk = (parent, depth) => {
    for (const c of children.get(parent) ?? []) {
      if (seen.has(c.id)) continue
      seen.add(c.id)
      options.push({ value: String(c.id), label: SUB_MARK.repeat(depth) + categoryLabel(c) })
      walk(c.id, depth + 1)
    }
  }
  walk(null, 0)
  return options
}
