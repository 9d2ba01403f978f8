// Where the page opens. An address with a fragment opens what it names; a
// bare address opens the month's overview for a person who has entries, and
// the list (with its first-run hints) for one who has none yet.

// isBareAddress tells whether an address names no view: no fragment, or
// an empty one. Read it before the router's history writes "#/" in.
export function isBareAddress(location) {
  return location.hash.length <= 1
}

// openOnOverview asks hasEntries() on the router's first navigation when
// the address was bare, and sends a person with entries to the overview. A
// failed question opens the list, which says what went wrong.
export function openOnOverview(router, { bare, hasEntries }) {
  let first = true
  router.beforeEach(async (to) => {
    if (!first) {
      return true
    }
    first = false
    if (!bare || to.path !== '/') {
      return true
    }
    try {
      return (await hasEntries()) ? '/home' : true
    } catch {
      return true
    }
  })
}
