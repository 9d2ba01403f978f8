// The account last chosen for each payment text of an imported file (a way
// of paying, or the other side of a transfer), kept in the browser's storage
// so the next bill of the same app starts mapped. Storage that cannot be
// reached or holds anything else counts as nothing kept.

const KEY = 'mavrel.importAccounts'

function browserStorage() {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

// recallImportAccounts gives { text: account id } as last kept, or {}.
export function recallImportAccounts(storage = browserStorage()) {
  try {
    const kept = JSON.parse(storage?.getItem(KEY) ?? '{}')
    if (kept === null || typeof kept !== 'object' || Array.isArray(kept)) return {}
    return Object.fromEntries(Object.entries(kept).filter(([, id]) => Number.isInteger(id)))
  } catch {
    return {}
  }
}

// rememberImportAccount keeps the account chosen for `text` (null forgets
// it); a storage that refuses is passed over.
export function rememberImportAccount(text, accountId, storage = browserStorage()) {
  const kept = recallImportAccounts(storage)
  if (Number.isInteger(accountId)) kept[text] = accountId
  else delete kept[text]
  try {
    storage?.setItem(KEY, JSON.stringify(kept))
  } catch {
    // The next file then starts unmapped.
  }
}
