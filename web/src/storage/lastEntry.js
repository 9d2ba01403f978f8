// The form starts a new entry with the type and category of the last one
// saved, kept in the browser's storage. Storage that cannot be reached (a
// locked-down browser) or that holds anything else counts as nothing kept.

const KEY = 'mavrel.lastEntry'
const TYPES = ['income', 'expense']

function browserStorage() {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

// recallLastEntry gives { type, category_id } as last kept, or null.
export function recallLastEntry(storage = browserStorage()) {
  try {
    const kept = JSON.parse(storage?.getItem(KEY) ?? 'null')
    if (TYPES.includes(kept?.type) && Number.isInteger(kept.category_id)) {
      return { type: kept.type, category_id: kept.category_id }
    }
  } catch {
    // Unreadable text counts as nothing kept.
  }
  return null
}

// rememberLastEntry keeps the type and category of an entry just saved; a
// storage that refuses (full, disabled) is passed over.
export function rememberLastEntry({ type, category_id }, storage = browserStorage()) {
  try {
    storage?.setItem(KEY, JSON.stringify({ type, category_id }))
  } catch {
    // The form then starts as it would without a kept entry.
  }
}
