// The random model check: in two zones, runs of API writes mixed with the
// sqlite3 shell's writes on the same file (other offsets, no foreign keys),
// and every 50 operations each read compared with plain SQL over the rows.
// The seed is printed; MAVREL_MODEL_SEED repeats a run. MAVREL_MODEL_PLANT=1
// plants a fault past the triggers halfway, which must make the run fail.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { check, describe, openModel, operate, plantFault } from './model.mjs'
import { chooseSeed } from './random.mjs'

const seed = chooseSeed()
const OPERATIONS_PER_RUN = 1000
const CHECK_EVERY = 50
const planted = process.env.MAVREL_MODEL_PLANT === '1'

for (const zone of ['Asia/Shanghai', 'America/New_York']) {
  test(`random operations in ${zone} read back as plain SQL over the rows says`, async (t) => {
    t.diagnostic(`seed ${seed}`)
    const model = await openModel({ zone, seed })
    try {
      while (model.done < OPERATIONS_PER_RUN) {
        await operate(model, CHECK_EVERY)
        if (planted && model.done === OPERATIONS_PER_RUN / 2) await plantFault(model)
        const mismatches = await check(model)
        if (mismatches.length) assert.fail(describe(model, mismatches))
      }
    } finally {
      await model.close()
    }
  })
}

test('a derived total changed past the triggers fails the next check', async () => {
  const model = await openModel({ zone: 'Asia/Shanghai', seed })
  try {
    await operate(model, 60)
    assert.deepEqual(await check(model), [], 'before the plant')
    await plantFault(model)
    const mismatches = await check(model)
    const caught = new Set(mismatches.filter((m) => m.path === '/api/statistics/summary').map((m) => m.ask))
    assert.deepEqual([...caught], [1, 2], describe(model, mismatches))
  } finally {
    await model.close()
  }
})
