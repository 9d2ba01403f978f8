// An account's history: its entries, transfers and balance adjustments in
// one list, newest first, each row with the balance after it. The three
// come from the server a page at a time, newest first; a row is shown only
// once nothing still unloaded could come before it, so every running
// balance (counted back from the account's balance now) is exact.

// The sources in the order rows of the same moment are listed.
export const SOURCES = ['entries', 'transfers', 'adjustments']

// What a row does to the account's balance, in fen.
function change(source, item, accountId) {
  if (source === 'entries') {
    return item.type === 'income' ? item.amount : -item.amount
  }
  if (source === 'adjustments') {
    return item.amount
  }
  return item.to_account_id === accountId ? item.amount : -item.amount
}

// A source is complete once every one of its rows has arrived.
const complete = (s) => s.items.length >= s.total

// historyRows merges the sources ({ entries, transfers, adjustments }, each
// { items, total } as far as loaded) into rows { source, item, change,
// balance } newest first, cut where an incomplete source's loaded rows end.
// `more` names the source whose next page lets the list go on, or null once
// every row is shown.
export function historyRows(account, sources) {
  const merged = SOURCES.flatMap((source, rank) =>
    sources[source].items.map((item, index) => ({
      source,
      rank,
      index,
      item,
      at: Date.parse(item.happened_at),
    })),
  ).sort((a, b) => b.at - a.at || a.rank - b.rank || a.index - b.index)

  // The list ends after the first incomplete source's last loaded row (at
  // once if it has none loaded): that source is the one to ask for more.
  let cut = merged.length
  let more = null
  for (const source of SOURCES) {
    const s = sources[source]
    if (complete(s)) continue
    const end = merged.findIndex((r) => r.source === source && r.index === s.items.length - 1) + 1
    if (more === null || end < cut) {
      cut = end
      more = source
    }
  }

  let balance = account.balance
  const rows = merged.slice(0, cut).map(({ source, item }) => {
    const row = { source, item, change: change(source, item, account.id), balance }
    balance -= row.change
    return row
  })
  return { rows, more }
}
