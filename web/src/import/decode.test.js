import { describe, expect, it } from 'vitest'
import { decodeImportFile } from './decode'

// "交易时间,支出,¥12.50" as GB18030 bytes, written out by hand so the test
// does not lean on an encoder.
const GB18030 = [
  0xbd, 0xbb, 0xd2, 0xd7, 0xca, 0xb1, 0xbc, 0xe4, 0x2c, 0xd6, 0xa7, 0xb3, 0xf6, 0x2c, 0xa3, 0xa4, 0x31, 0x32,
  0x2e, 0x35, 0x30,
]

describe('decodeImportFile', () => {
  const utf8 = new TextEncoder().encode('交易时间,支出,¥12.50')
  const cases = [
    ['UTF-8 without mark', utf8, 'UTF-8'],
    ['UTF-8 with mark, which is dropped', new Uint8Array([0xef, 0xbb, 0xbf, ...utf8]), 'UTF-8'],
  ]
  it.each(cases)('%s', (_, bytes, encoding) => {
    expect(decodeImportFile(bytes)).toEqual({ text: '交易时间,支出,¥12.50', encoding })
  })

  it('reads bytes that are not UTF-8 as GB18030', () => {
    // The GB18030 currency sign ￥ is the full-width one.
    expect(decodeImportFile(new Uint8Array(GB18030))).toEqual({
      text: '交易时间,支出,￥12.50',
      encoding: 'GB18030',
    })
  })

  it('reads an empty file as empty text', () => {
    expect(decodeImportFile(new Uint8Array())).toEqual({ text: '', encoding: 'UTF-8' })
  })
})
