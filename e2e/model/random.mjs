// A seeded source of random choices (mulberry32), so that a failing run can
// be repeated from its seed.
export function seededRandom(seed) {
  let state = seed >>> 0
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
  const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1))
  return {
    next,
    int,
    chance: (p) => next() < p,
    pick: (items) => items[int(0, items.length - 1)],
    // One of `items` ({ weight, ... }), each as likely as its weight.
    weighted(items) {
      let left = next() * items.reduce((sum, item) => sum + item.weight, 0)
      for (const item of items) {
        left -= item.weight
        if (left < 0) return item
      }
      return items[items.length - 1]
    },
  }
}

// The seed of a run: $MAVREL_MODEL_SEED, else a fresh one.
export function chooseSeed() {
  const given = process.env.MAVREL_MODEL_SEED
  if (given !== undefined && given !== '') return Number(given) >>> 0
  return Math.floor(Math.random() * 2 ** 32) >>> 0
}
