// The files the import page cannot read, each with the words a person reads.

// The server takes files of at most this many bytes.
export const MAX_IMPORT_BYTES = 64 * 1024 * 1024

export const TOO_BIG_MESSAGE = '文件超过 64 MiB，无法导入：请分几段时间导出账单，再逐个导入。'
export const ENCRYPTED_MESSAGE =
  '文件已加密（或是旧版 .xls 表格），无法读取：请在表格软件中取消密码，另存为 .xlsx 或 CSV 后再选择。'
export const DAMAGED_MESSAGE = '文件已损坏，无法作为 .xlsx 表格读取：请重新下载账单后再选择。'
export const NOT_WECHAT_MESSAGE =
  '这个 .xlsx 表格不是微信支付账单（第一张表中没有「交易时间」「交易对方」「金额(元)」等列）：其他表格请另存为 CSV 后再选择。'

// ImportFileError is a file the page cannot read at all; its message says why.
export class ImportFileError extends Error {
  constructor(message) {
    super(message)
    this.name = 'ImportFileError'
  }
}
