import { readFileSync } from 'node:fs'
import { expect, test } from 'vitest'
import { MAX_AMOUNT_FEN } from './amount_cap'

test("the client's amount cap is the server's", () => {
  const header = readFileSync(
    new URL('../../../backend/internal/domain/entity/money.hpp', import.meta.url),
    'utf8',
  )
  const declared = /\bkMaxAmountFen\s*=\s*([\d']+)\s*;/.exec(header)
  expect(declared, 'kMaxAmountFen is declared in money.hpp').not.toBeNull()
  expect(MAX_AMOUNT_FEN).toBe(Number(declared[1].replaceAll("'", '')))
})
