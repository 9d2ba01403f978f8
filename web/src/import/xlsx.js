// The first sheet of an .xlsx workbook as rows of cell texts, read in the
// page: fflate opens the zip, xml.js reads the few parts a sheet needs.
import { unzipSync } from 'fflate'
import { DAMAGED_MESSAGE, ImportFileError, NOT_WECHAT_MESSAGE, TOO_BIG_MESSAGE } from './fileErrors'
import { attribute, elements, firstElement, texts, unescapeXml } from './xml'

// A part unpacking to more than this is refused before it is unpacked: a
// genuine bill's sheet is a few times its file, a crafted zip far more.
const MAX_PART_BYTES = 256 * 1024 * 1024

const WORKBOOK = 'xl/workbook.xml'
const WORKBOOK_RELS = 'xl/_rels/workbook.xml.rels'
const SHARED_STRINGS = 'xl/sharedStrings.xml'
const STYLES = 'xl/styles.xml'

// unpack gives the named parts of the archive as text (absent parts are
// missing from the answer).
function unpack(bytes, names) {
  let files
  try {
    files = unzipSync(bytes, {
      filter: (f) => {
        if (!names.includes(f.name)) return false
        if (f.originalSize > MAX_PART_BYTES) throw new ImportFileError(TOO_BIG_MESSAGE)
        return true
      },
    })
  } catch (e) {
    if (e instanceof ImportFileError) throw e
    throw new ImportFileError(DAMAGED_MESSAGE)
  }
  const decoder = new TextDecoder('utf-8')
  return Object.fromEntries(Object.entries(files).map(([name, data]) => [name, decoder.decode(data)]))
}

// The path in the archive of the workbook's first sheet, or null.
function firstSheetPath(workbook, rels) {
  const sheet = firstElement(workbook, 'sheet')
  const id = sheet && attribute(sheet.attrs, 'id')
  if (!id) return null
  for (const rel of elements(rels, 'Relationship')) {
    if (attribute(rel.attrs, 'Id') === id) {
      const target = attribute(rel.attrs, 'Target')
      return target.startsWith('/') ? target.slice(1) : `xl/${target}`
    }
  }
  return null
}

function sharedStrings(xml = '') {
  return Array.from(elements(xml, 'si'), (si) => texts(si.inner))
}

// Built-in number formats that show a date or a time (the CJK ones among
// them, 27-36 and 50-58).
const DATE_FORMAT_IDS = new Set([
  14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 45, 46, 47, 50, 51, 52, 53, 54,
  55, 56, 57, 58,
])

function isDateCode(code) {
  const bare = code.replace(/"[^"]*"|\\.|\[[^\]]*\]/g, '')
  return /[ymdhs]/i.test(bare) && !/^general$/i.test(bare)
}

// Whether each cell style (by its index) shows numbers as dates.
function dateStyles(xml = '') {
  const custom = new Map()
  for (const f of elements(xml, 'numFmt')) {
    custom.set(Number(attribute(f.attrs, 'numFmtId')), attribute(f.attrs, 'formatCode') ?? '')
  }
  const xfs = firstElement(xml, 'cellXfs')
  if (!xfs) return []
  return Array.from(elements(xfs.inner, 'xf'), (xf) => {
    const id = Number(attribute(xf.attrs, 'numFmtId') ?? 0)
    return custom.has(id) ? isDateCode(custom.get(id)) : DATE_FORMAT_IDS.has(id)
  })
}

// A date serial (days since the workbook's epoch) as "YYYY-MM-DD HH:MM:SS".
function serialTime(serial, date1904) {
  const days = serial + (date1904 ? 1462 : 0) - 25569
  const iso = new Date(Math.round(days * 86400) * 1000).toISOString()
  return `${iso.slice(0, 10)} ${iso.slice(11, 19)}`
}

// The column index of a cell reference such as "AB12", or -1.
function columnOf(ref) {
  let col = 0
  let i = 0
  for (; i < ref.length && ref.charCodeAt(i) >= 65 && ref.charCodeAt(i) <= 90; i++) {
    col = col * 26 + ref.charCodeAt(i) - 64
  }
  return i === 0 ? -1 : col - 1
}

function cellText({ attrs, inner }, strings, dates, date1904) {
  const type = attribute(attrs, 't')
  if (type === 'inlineStr') return texts(inner)
  const v = firstElement(inner, 'v')
  const value = v ? v.inner : ''
  if (type === 's') return strings[Number(value)] ?? ''
  if (type === 'b') return value === '1' ? 'TRUE' : 'FALSE'
  if (type === null || type === 'n') {
    if (value !== '' && dates[Number(attribute(attrs, 's') ?? 0)]) return serialTime(Number(value), date1904)
  }
  return unescapeXml(value)
}

// readFirstSheet gives the first sheet of an .xlsx file's bytes as rows of
// cell texts, row i being the sheet's row i + 1 (an absent row is empty, an
// absent cell ''). Numbers keep the text the file holds; a number shown as
// a date becomes "YYYY-MM-DD HH:MM:SS". A damaged archive, or one that is no
// workbook, is refused with ImportFileError.
export function readFirstSheet(bytes) {
  const parts = unpack(bytes, [WORKBOOK, WORKBOOK_RELS, SHARED_STRINGS, STYLES])
  if (!parts[WORKBOOK] || !parts[WORKBOOK_RELS]) throw new ImportFileError(NOT_WECHAT_MESSAGE)
  const path = firstSheetPath(parts[WORKBOOK], parts[WORKBOOK_RELS])
  const sheet = path && unpack(bytes, [path])[path]
  if (!sheet) throw new ImportFileError(NOT_WECHAT_MESSAGE)
  const strings = sharedStrings(parts[SHARED_STRINGS])
  const dates = dateStyles(parts[STYLES])
  const pr = firstElement(parts[WORKBOOK], 'workbookPr')
  const date1904 = ['1', 'true'].includes(pr && attribute(pr.attrs, 'date1904'))
  const rows = []
  for (const row of elements(sheet, 'row')) {
    const at = Number(attribute(row.attrs, 'r') ?? rows.length + 1) - 1
    while (rows.length < at) rows.push([])
    const cells = []
    for (const c of elements(row.inner, 'c')) {
      const col = columnOf(attribute(c.attrs, 'r') ?? '')
      while (cells.length < col) cells.push('')
      cells.push(cellText(c, strings, dates, date1904))
    }
    rows[at] = cells
  }
  return rows
}
