// While the server cannot be reached the page asks it again every few
// seconds, one question at a time, and tells those who wait once it
// answers. Views reload what they show then; what was typed stays.
import { shallowRef } from 'vue'

export const RETRY_MS = 3000

// createRecovery watches over one server: lost() says a request found it
// gone, probe() asks it once (resolving when it answers, rejecting when
// not). down is true from the first lost() until a probe succeeds;
// onBack(fn) calls fn each time it comes back and gives the way to stop.
export function createRecovery({ probe, retryMs = RETRY_MS }) {
  const down = shallowRef(false)
  const listeners = new Set()
  let timer = null

  async function check() {
    timer = null
    try {
      await probe()
    } catch {
      timer = setTimeout(check, retryMs)
      return
    }
    down.value = false
    for (const fn of [...listeners]) fn()
  }

  function lost() {
    if (down.value) {
      return
    }
    down.value = true
    timer = setTimeout(check, retryMs)
  }

  function onBack(fn) {
    listeners.add(fn)
    return () => listeners.delete(fn)
  }

  // stop ends the questions (a page being torn down, a test).
  function stop() {
    clearTimeout(timer)
    timer = null
    down.value = false
  }

  return { down, lost, onBack, stop }
}
