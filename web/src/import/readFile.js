// A picked file as the UTF-8 CSV the import sends: a UTF-8 CSV file as it
// is, a CSV file of another encoding decoded, a WeChat .xlsx bill turned
// into the CSV its bill would have been.
import { decodeImportFile } from './decode'
import {
  DAMAGED_MESSAGE,
  ENCRYPTED_MESSAGE,
  ImportFileError,
  MAX_IMPORT_BYTES,
  TOO_BIG_MESSAGE,
} from './fileErrors'

// An .xlsx file is a zip archive; an encrypted one (and an old .xls) is an
// OLE compound file.
const ZIP_MAGIC = [0x50, 0x4b, 0x03, 0x04]
const OLE_MAGIC = [0xd0, 0xcf, 0x11, 0xe0]

const startsWith = (bytes, magic) => magic.every((b, i) => bytes[i] === b)

// A text as the body of a request: fetch turns a string body into bytes on
// the page's thread, each time it is sent, a blob once.
const csvBlob = (text) => new Blob([text], { type: 'text/csv' })

// readImportFile gives { body, encoding, kind } of a picked File: body, the
// Blob the import sends (for a UTF-8 CSV file its bytes as they were read:
// not the picked file itself, which the browser would refuse to read again
// once the file changed on the disk after the preview), encoding, the one
// the file was read in, and kind 'xlsx' for a spreadsheet, read as UTF-8,
// else 'csv'. A file over the server's size, an encrypted or damaged one,
// or a spreadsheet that is no WeChat bill is refused with ImportFileError
// before anything is sent.
export async function readImportFile(file) {
  if (file.size > MAX_IMPORT_BYTES) throw new ImportFileError(TOO_BIG_MESSAGE)
  const bytes = new Uint8Array(await file.arrayBuffer())
  if (startsWith(bytes, OLE_MAGIC)) throw new ImportFileError(ENCRYPTED_MESSAGE)
  if (!startsWith(bytes, ZIP_MAGIC)) {
    if (/\.xlsx$/i.test(file.name)) throw new ImportFileError(DAMAGED_MESSAGE)
    const { text, encoding } = decodeImportFile(bytes)
    return {
      body: encoding === 'UTF-8' ? new Blob([bytes], { type: 'text/csv' }) : csvBlob(text),
      encoding,
      kind: 'csv',
    }
  }
  let wechatCsv
  try {
    ;({ wechatCsv } = await import('./wechatXlsx'))
  } catch {
    throw new ImportFileError('读取 .xlsx 的程序未能加载，请确认 Mavrel 仍在运行后重试。')
  }
  const text = wechatCsv(bytes)
  if (new TextEncoder().encode(text).length > MAX_IMPORT_BYTES) throw new ImportFileError(TOO_BIG_MESSAGE)
  return { body: csvBlob(text), encoding: 'UTF-8', kind: 'xlsx' }
}
