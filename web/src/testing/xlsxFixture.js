// Small .xlsx files written from the parts a workbook needs, for tests of
// the page's spreadsheet reading (Vitest and the browser tests alike).
import { strToU8, zipSync } from 'fflate'

const esc = (s) =>
  s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')

const colName = (i) =>
  (i < 26 ? '' : String.fromCharCode(64 + Math.floor(i / 26))) + String.fromCharCode(65 + (i % 26))

// A cell is a string (kept in the shared strings), a number, or
// { date: serial } (a number in a date style) or { inline: text }.
function cellXml(cell, ref, strings) {
  if (cell === null || cell === undefined) return ''
  if (typeof cell === 'number') return `<c r="${ref}"><v>${cell}</v></c>`
  if (cell.date !== undefined) return `<c r="${ref}" s="1"><v>${cell.date}</v></c>`
  if (cell.inline !== undefined) return `<c r="${ref}" t="inlineStr"><is><t>${esc(cell.inline)}</t></is></c>`
  if (!strings.has(cell)) strings.set(cell, strings.size)
  return `<c r="${ref}" t="s"><v>${strings.get(cell)}</v></c>`
}

// xlsxBytes gives the bytes of a workbook whose sheets are given as rows of
// cells, in order, the first listed first. A row given as null is left out
// of the file (an absent row).
export function xlsxBytes(...sheets) {
  const strings = new Map()
  const files = {}
  sheets.forEach((rows, s) => {
    const xml = rows
      .map((cells, r) =>
        cells === null
          ? ''
          : `<row r="${r + 1}">${cells.map((c, i) => cellXml(c, `${colName(i)}${r + 1}`, strings)).join('')}</row>`,
      )
      .join('')
    files[`xl/worksheets/sheet${s + 1}.xml`] = strToU8(
      `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${xml}</sheetData></worksheet>`,
    )
  })
  const si = [...strings.keys()].map((s) => `<si><t xml:space="preserve">${esc(s)}</t></si>`).join('')
  files['xl/sharedStrings.xml'] = strToU8(
    `<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="${strings.size}">${si}</sst>`,
  )
  files['xl/styles.xml'] = strToU8(
    '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy/m/d h:mm:ss"/></numFmts><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>',
  )
  const sheetList = sheets
    .map((_, s) => `<sheet name="Sheet${s + 1}" sheetId="${s + 1}" r:id="rId${s + 1}"/>`)
    .join('')
  files['xl/workbook.xml'] = strToU8(
    `<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>${sheetList}</sheets></workbook>`,
  )
  const rels = sheets
    .map((_, s) => `<Relationship Id="rId${s + 1}" Type="worksheet" Target="worksheets/sheet${s + 1}.xml"/>`)
    .join('')
  files['xl/_rels/workbook.xml.rels'] = strToU8(
    `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels}</Relationships>`,
  )
  return zipSync(files, { level: 1 })
}

export const WECHAT_HEADER = [
  '交易时间',
  '交易类型',
  '交易对方',
  '商品',
  '收/支',
  '金额(元)',
  '支付方式',
  '当前状态',
  '交易单号',
  '商户单号',
  '备注',
]

// wechatBillRows gives the rows of a WeChat bill's sheet: its information
// lines, the header, then `count` purchases of 0.01 yuan more each, a minute
// apart from 2024-05-01 08:00.
export function wechatBillRows(count) {
  const rows = [
    ['微信支付账单明细'],
    ['微信昵称：[测试者]'],
    ['起始时间：[2024-05-01 00:00:00] 终止时间：[2024-05-31 23:59:59]'],
    [],
    ['----------------------微信支付账单明细列表--------------------'],
    WECHAT_HEADER,
  ]
  const start = Date.UTC(2024, 4, 1, 8, 0, 0)
  for (let i = 0; i < count; i++) {
    const at = new Date(start + i * 60_000).toISOString()
    rows.push([
      `${at.slice(0, 10)} ${at.slice(11, 19)}`,
      '商户消费',
      `商户${i % 50}`,
      `商品${i}`,
      '支出',
      `¥${(1 + i / 100).toFixed(2)}`,
      '零钱',
      '支付成功',
      `42000${i}`,
      `M${i}`,
      '/',
    ])
  }
  return rows
}
