import { describe, expect, it } from 'vitest'
import { strToU8, zipSync } from 'fflate'
import { WECHAT_HEADER, wechatBillRows, xlsxBytes } from '../testing/xlsxFixture'
import {
  DAMAGED_MESSAGE,
  ENCRYPTED_MESSAGE,
  ImportFileError,
  NOT_WECHAT_MESSAGE,
  TOO_BIG_MESSAGE,
} from './fileErrors'
import { readImportFile } from './readFile'
import { wechatCsv } from './wechatXlsx'
import { texts, unescapeXml } from './xml'

const xlsxFile = (bytes, name = '微信支付账单.xlsx') => new File([bytes], name)

describe('a WeChat .xlsx bill', () => {
  it('becomes the CSV text of its first sheet, row for row', async () => {
    const bill = [
      ['微信支付账单明细'],
      null, // a row the file leaves out keeps its line, so line numbers stay the sheet's
      WECHAT_HEADER,
      // The time as a number in a date style, as a spreadsheet saves it.
      [
        { date: 45416.80555555556 },
        '商户消费',
        '喜茶',
        '拿铁, "大杯"',
        '支出',
        26.5,
        '零钱',
        '支付成功',
        '4200001',
        'M1',
        '/',
      ],
      [
        '2024-05-04 12:00:00',
        '微信红包',
        { inline: 'A&B <李四>' },
        '/',
        '收入',
        '¥50.00',
        '/',
        '已存入零钱',
        '4200002',
        '/',
        '/',
      ],
    ]
    const other = [['这张表不是账单'], ['x']]
    const { body, encoding, kind } = await readImportFile(xlsxFile(xlsxBytes(bill, other)))
    expect({ encoding, kind }).toEqual({ encoding: 'UTF-8', kind: 'xlsx' })
    expect(await body.text()).toBe(
      [
        '微信支付账单明细',
        '',
        WECHAT_HEADER.join(','),
        '2024-05-04 19:20:00,商户消费,喜茶,"拿铁, ""大杯""",支出,26.5,零钱,支付成功,4200001,M1,/',
        '2024-05-04 12:00:00,微信红包,A&B <李四>,/,收入,¥50.00,/,已存入零钱,4200002,/,/',
        '',
      ].join('\n'),
    )
  })

  it('of 2,000 rows is read whole', () => {
    const lines = wechatCsv(xlsxBytes(wechatBillRows(2_000))).split('\n')
    expect(lines).toHaveLength(6 + 2_000 + 1)
    expect(lines.at(-2)).toBe(
      '2024-05-02 17:19:00,商户消费,商户49,商品1999,支出,¥20.99,零钱,支付成功,420001999,M1999,/',
    )
  }, 30_000)
})

describe('files the page refuses before sending anything', () => {
  const zipOf = (files) => zipSync(Object.fromEntries(Object.entries(files).map(([k, v]) => [k, strToU8(v)])))
  const huge = {
    size: 64 * 1024 * 1024 + 1,
    name: 'a.csv',
    arrayBuffer: () => Promise.reject(new Error('read')),
  }
  const cases = [
    ['a file over 64 MiB', huge, TOO_BIG_MESSAGE],
    [
      'an encrypted workbook (an OLE compound file)',
      xlsxFile(new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0])),
      ENCRYPTED_MESSAGE,
    ],
    ['a zip cut short', xlsxFile(xlsxBytes(wechatBillRows(3)).slice(0, 200)), DAMAGED_MESSAGE],
    ['an .xlsx that is no zip at all', xlsxFile(strToU8('交易时间,金额\n')), DAMAGED_MESSAGE],
    [
      'a workbook of another table',
      xlsxFile(
        xlsxBytes([
          ['日期', '金额'],
          ['2024-05-01', 12],
        ]),
      ),
      NOT_WECHAT_MESSAGE,
    ],
    // The bill is there, but not as the first sheet.
    ['a bill on the second sheet', xlsxFile(xlsxBytes([['说明']], wechatBillRows(1))), NOT_WECHAT_MESSAGE],
    ['a zip that is no workbook', xlsxFile(zipOf({ 'word/document.xml': '<w/>' })), NOT_WECHAT_MESSAGE],
  ]
  it.each(cases)('%s', async (_, file, message) => {
    const read = readImportFile(file)
    await expect(read).rejects.toThrow(ImportFileError)
    await expect(read).rejects.toThrow(message)
  })

  // A UTF-8 file goes as it is (a byte-order mark too: the server drops
  // it); a GBK one as the UTF-8 of its text.
  it.each([
    ['UTF-8', [0xe4, 0xba, 0xa4, 0x2c, 0x31, 0x0a], '交,1\n', 'UTF-8', true],
    ['UTF-8 with a byte-order mark', [0xef, 0xbb, 0xbf, 0xe4, 0xba, 0xa4, 0x0a], '\ufeff交\n', 'UTF-8', true],
    ['GBK', [0xbd, 0xbb, 0x2c, 0x31, 0x0a], '交,1\n', 'GB18030', false],
  ])('reads a CSV file in %s', async (_, bytes, text, encoding, asItIs) => {
    const file = new File([new Uint8Array(bytes)], 'a.csv')
    const read = await readImportFile(file)
    expect({ encoding: read.encoding, kind: read.kind }).toEqual({ encoding, kind: 'csv' })
    const sent = new Uint8Array(await read.body.arrayBuffer())
    expect(sent.length === bytes.length && sent.every((b, i) => b === bytes[i])).toBe(asItIs)
    expect(new TextDecoder('utf-8', { ignoreBOM: true }).decode(await read.body.arrayBuffer())).toBe(text)
  })
})

describe('the sheet parts’ text', () => {
  it.each([
    ['named and numeric references', 'a&amp;b&lt;&#x4E2D;&#25991;&gt;', 'a&b<中文>'],
    ['an unknown reference stays', '&nbsp;&', '&nbsp;&'],
  ])('%s', (_, xml, text) => expect(unescapeXml(xml)).toBe(text))

  it('joins rich-text runs and leaves out phonetic readings', () => {
    const si =
      '<r><t>餐</t></r><r><rPr/><t xml:space="preserve">饮 </t></r><rPh sb="0" eb="1"><t>can</t></rPh>'
    expect(texts(si)).toBe('餐饮 ')
  })
})
