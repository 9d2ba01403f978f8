// whenIdle runs fn once the browser is next idle (at the latest after two
// seconds), so that work the screen does not need yet waits for it.
export function whenIdle(fn) {
  if (typeof window.requestIdleCallback === 'function') {
    window.requestIdleCallback(fn, { timeout: 2000 })
  } else {
    setTimeout(fn, 200)
  }
}
