// The form starts a new entry on the account the last one was saved with
// (or on none, when that was saved without one), kept in the browser's
// storage. Storage that cannot be reached or holds anything else counts as
// nothing kept.

const KEY = 'mavrel.lastAccount'

function browserStorage() {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

// recallLastAccount gives the id of the account last saved with an entry,
// or null.
export function recallLastAccount(storage = browserStorage()) {
  try {
    const kept = JSON.parse(storage?.getItem(KEY) ?? 'null')
    return Number.isInteger(kept) ? kept : null
  } catch {
    return null
  }
}

// rememberLastAccount keeps the account of an entry just saved (null for
// none); a storage that refuses is passed over.
export function rememberLastAccount(accountId, storage = browserStorage()) {
  try {
    storage?.setItem(KEY, JSON.stringify(Number.isInteger(accountId) ? accountId : null))
  } catch {
    // The form then starts as it would without a kept account.
  }
}
