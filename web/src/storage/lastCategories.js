// The form starts a new entry with the category last used for its type:
// one kept category per type, in the browser's storage. Storage that cannot
// be reached (a locked-down browser) or that holds anything else counts as
// nothing kept.

const KEY = 'mavrel.lastCategories'
const TYPES = ['income', 'expense']

function browserStorage() {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

// Every kept { type: category id } that reads as one.
function keptCategories(storage) {
  try {
    const kept = JSON.parse(storage?.getItem(KEY) ?? 'null')
    if (kept && typeof kept === 'object') {
      return Object.fromEntries(TYPES.filter((t) => Number.isInteger(kept[t])).map((t) => [t, kept[t]]))
    }
  } catch {
    // Unreadable text counts as nothing kept.
  }
  return {}
}

// recallLastCategory gives the id of the category last saved with an entry
// of this type, or null.
export function recallLastCategory(type, storage = browserStorage()) {
  return keptCategories(storage)[type] ?? null
}

// rememberLastCategory keeps the category of an entry just saved under its
// type, leaving the other type's as it was; a storage that refuses (full,
// disabled) is passed over.
export function rememberLastCategory(type, categoryId, storage = browserStorage()) {
  if (!TYPES.includes(type)) {
    return
  }
  try {
    storage?.setItem(KEY, JSON.stringify({ ...keptCategories(storage), [type]: categoryId }))
  } catch {
    // The form then starts as it would without a kept category.
  }
}
