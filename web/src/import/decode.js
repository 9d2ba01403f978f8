// Files to import arrive as bytes in one of the encodings payment apps and
// spreadsheets write: UTF-8 (with or without byte-order mark) or GB18030.

// An .xlsx sheet is a zip archive; its first bytes are "PK\x03\x04".
const ZIP_MAGIC = [0x50, 0x4b, 0x03, 0x04]

export const SPREADSHEET_MESSAGE =
  '这是 Excel 表格（.xlsx），无法直接导入：请在表格软件中打开它，另存为 CSV 文件后再选择。'

// ImportFileError is a file the page cannot read at all.
export class ImportFileError extends Error {
  constructor(message) {
    super(message)
    this.name = 'ImportFileError'
  }
}

// decodeImportFile gives the text of a file's bytes and the encoding it was
// read in: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is
// dropped), else GB18030. A spreadsheet archive is refused with
// ImportFileError.
export function decodeImportFile(bytes) {
  if (ZIP_MAGIC.every((b, i) => bytes[i] === b)) {
    throw new ImportFileError(SPREADSHEET_MESSAGE)
  }
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'UTF-8' }
  } catch {
    return { text: new TextDecoder('gb18030').decode(bytes), encoding: 'GB18030' }
  }
}
