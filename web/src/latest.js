// latestWins keeps only the newest of a series of requests: each call of the
// function it gives starts one and gives isLatest(), true while no later one
// has started. An answer whose request is no longer the latest is dropped.
export function latestWins() {
  let newest = 0
  return () => {
    const ticket = ++newest
    return () => ticket === newest
  }
}
