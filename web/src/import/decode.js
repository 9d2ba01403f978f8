// Files to import arrive as bytes in one of the encodings payment apps and
// spreadsheets write: UTF-8 (with or without byte-order mark) or GB18030.

// decodeImportFile gives the text of a file's bytes and the encoding it was
// read in: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is
// dropped), else GB18030.
export function decodeImportFile(bytes) {
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'UTF-8' }
  } catch {
    return { text: new TextDecoder('gb18030').decode(bytes), encoding: 'GB18030' }
  }
}
