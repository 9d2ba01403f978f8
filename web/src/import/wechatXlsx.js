// A WeChat Pay bill sent as .xlsx, turned into the CSV text WeChat's own CSV
// bill holds, so the server reads it exactly as it reads that. Loaded only
// when such a file is picked: the zip code stays out of every other page.
import { ImportFileError, NOT_WECHAT_MESSAGE } from './fileErrors'
import { readFirstSheet } from './xlsx'

// The columns the server needs to know a WeChat bill; the first one leads
// the header row.
const WECHAT_HEADER = ['交易时间', '交易类型', '交易对方', '商品', '收/支', '金额(元)']
// A bill's header comes after its information lines, among its first rows.
const HEADER_SEARCH_ROWS = 60

function isWeChatHeader(cells) {
  const names = cells.map((c) => c.trim())
  return names[0] === WECHAT_HEADER[0] && WECHAT_HEADER.every((n) => names.includes(n))
}

function csvCell(text) {
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text
}

// wechatCsv gives the CSV text of a WeChat .xlsx bill's first sheet, one
// line per sheet row (so the server's line numbers are the sheet's), or
// throws ImportFileError when the file is not such a bill.
export function wechatCsv(bytes) {
  const rows = readFirstSheet(bytes)
  const filled = rows.filter((cells) => cells.some((c) => c !== ''))
  if (!filled.slice(0, HEADER_SEARCH_ROWS).some(isWeChatHeader)) throw new ImportFileError(NOT_WECHAT_MESSAGE)
  return rows.map((cells) => cells.map(csvCell).join(',')).join('\n') + '\n'
}
