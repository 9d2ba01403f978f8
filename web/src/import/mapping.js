// The mapping of a bill's new categories to categories of ours. A bill
// category is mapped once per type it holds rows of, and only to a category
// of that type, so income is never booked under an expense category.

// mappingRows gives one row per bill category and type, in the order of the
// preview's new_categories ([{ name, type }]): { name, type, both }, both
// telling that the name holds rows of both types.
export function mappingRows(newCategories) {
  const types = new Map()
  for (const { name, type } of newCategories) {
    if (!types.has(name)) types.set(name, new Set())
    types.get(name).add(type)
  }
  const seen = new Set()
  const rows = []
  for (const { name, type } of newCategories) {
    const key = mappingKey(name, type)
    if (!seen.has(key)) {
      seen.add(key)
      rows.push({ name, type, key, both: types.get(name).size > 1 })
    }
  }
  return rows
}

// mappingKey names one row of the mapping.
export function mappingKey(name, type) {
  return `${type}:${name}`
}

// mapChoices gives the import's map choices for the ids chosen by key ('' or
// absent: create the category): [name, id] for a name of one type, and
// [name, id, type] for each type of a name that holds both.
export function mapChoices(rows, chosen) {
  return rows
    .filter((r) => (chosen[r.key] ?? '') !== '')
    .map((r) => (r.both ? [r.name, chosen[r.key], r.type] : [r.name, chosen[r.key]]))
}
