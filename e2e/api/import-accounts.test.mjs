// Imports that book on accounts, over real HTTP: the preview's payment
// methods and counterparts, account_map on entries (a rule's account wins),
// neutral rows between two mapped accounts as transfers with their fee,
// the same file again writing nothing twice, and the refusals.
import assert from "node:assert/strict";
import { test } from "node:test";
import { client, useServer } from "./client.mjs";

const server = useServer();
const api = client(server);
const CSV = { "Content-Type": "text/csv; charset=utf-8" };

const preview = (text, query = "") =>
  api.post(`/api/import/preview${query}`, text, CSV);
const runImport = (text, query = "") =>
  api.post(`/api/import${query}`, text, CSV);

// A WeChat bill: a repayment from 零钱 to a credit card, a withdrawal from
// 零钱 to a bank card with a service fee, purchases paid two ways, and a
// neutral row that moves money to someone else.
const WECHAT = [
  "微信支付账单明细,,,,,,,,,,",
  "----------------------微信支付账单明细列表--------------------,,,,,,,,,,",
  "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注",
  "2024-05-06 10:00:00,信用卡还款,招商银行信用卡(8888),/,/,¥500.00,零钱,支付成功,4300005,/,/",
  "2024-05-05 09:00:00,零钱提现,工商银行(1234),/,/,¥100.00,工商银行(1234),提现已到账,4300004,/,服务费¥0.10",
  "2024-05-04 19:20:00,商户消费,咖啡店,拿铁,支出,¥26.00,零钱,支付成功,4300003,M1,/",
  "2024-05-03 12:00:00,商户消费,超市,牛奶,支出,¥12.00,工商银行(1234),支付成功,4300002,M2,/",
  "2024-05-02 08:00:00,转账,张三,/,/,¥20.00,零钱,已收钱,4300001,/,/",
  "",
].join("\n");

const LEFT_OUT = "不是收入也不是支出（如转账、提现）";

async function account(name, kind) {
  const res = await api.post("/api/accounts", { name, kind });
  assert.equal(res.status, 201, res.text);
  return res.json.id;
}

const mapQuery = (map) =>
  "?" +
  Object.entries(map)
    .map(([text, id]) => `account_map=${encodeURIComponent(`${text}:${id}`)}`)
    .join("&");

test("the preview lists payment methods and counterparts; unmapped neutral rows stay left out", async () => {
  const res = await preview(WECHAT);
  assert.equal(res.status, 200, res.text);
  assert.deepEqual(res.json.payment_methods, [
    { text: "工商银行(1234)", rows: 2 },
    { text: "零钱", rows: 2 },
  ]);
  // The sides a transfer needs that the payment column does not name.
  assert.deepEqual(res.json.counterparts, [
    { text: "招商银行信用卡(8888)", rows: 1 },
    { text: "零钱", rows: 1 },
  ]);
  assert.deepEqual(res.json.skipped, [
    { line: 4, reason: LEFT_OUT },
    { line: 5, reason: LEFT_OUT },
    { line: 8, reason: LEFT_OUT },
  ]);
  assert.deepEqual(res.json.transfers, []);
  assert.equal(res.json.transfer_count, 0);
  assert.equal(res.json.entry_count, 2);

  // A column-mapped table names its payment methods through the role `account`.
  const table = "时间,金额,方式\n2024-05-01 12:00,-12.50,现金\n2024-05-02 12:00,-3,现金\n";
  const cols = await preview(table, "?columns=time,amount,account");
  assert.equal(cols.status, 200, cols.text);
  assert.deepEqual(cols.json.payment_methods, [{ text: "现金", rows: 2 }]);
});

test("mapped rows book on accounts, neutral rows become transfers with their fee, once", async () => {
  const wallet = await account("微信零钱", "ewallet");
  const bank = await account("工商银行卡", "bank");
  const credit = await account("招商信用卡", "credit");
  const other = await account("现金袋", "cash");
  // A rule naming an account wins over the mapping of the row's payment method.
  const rule = await api.post("/api/rules", {
    field: "counterparty",
    op: "equals",
    text: "超市",
    account_id: other,
  });
  assert.equal(rule.status, 201, rule.text);
  const query = mapQuery({
    零钱: wallet,
    "工商银行(1234)": bank,
    "招商银行信用卡(8888)": credit,
  });

  let res = await preview(WECHAT, query);
  assert.equal(res.status, 200, res.text);
  assert.deepEqual(res.json.skipped, [{ line: 8, reason: LEFT_OUT }]);
  assert.deepEqual(
    res.json.transfers.map(({ line, from_account_id, to_account_id, amount, fee, duplicate }) => ({
      line, from_account_id, to_account_id, amount, fee, duplicate,
    })),
    [
      { line: 4, from_account_id: wallet, to_account_id: credit, amount: 50000, fee: 0, duplicate: false },
      { line: 5, from_account_id: wallet, to_account_id: bank, amount: 10000, fee: 10, duplicate: false },
    ],
  );
  assert.equal(res.json.transfers[1].note, "零钱提现 工商银行(1234)");
  // The bill's wall clock, in the server's zone.
  assert.match(res.json.transfers[1].happened_at, /^2024-05-05T09:00:00/);
  assert.equal(res.json.transfer_count, 2);

  res = await runImport(WECHAT, query);
  assert.equal(res.status, 200, res.text);
  assert.deepEqual(res.json, {
    entries_created: 2,
    categories_created: 1,
    rows_skipped: 1,
    transfers_created: 2,
  });

  const entriesOn = async (id) =>
    (await api.get(`/api/transactions?account_id=${id}`)).json.items.map(
      (t) => `${t.amount} ${t.note}`,
    );
  // The coffee on 零钱 by the mapping, the fee on 零钱 like the transfer API's
  // fee, the supermarket on the rule's account though paid by bank card.
  assert.deepEqual(await entriesOn(wallet), ["10 ", "2600 咖啡店 拿铁"]);
  assert.deepEqual(await entriesOn(bank), []);
  assert.deepEqual(await entriesOn(other), ["1200 超市 牛奶"]);
  const fee = (await api.get(`/api/transactions?account_id=${wallet}`)).json.items[0];
  const feeCategory = (await api.get("/api/categories")).json.find((c) => c.id === fee.category_id);
  assert.equal(feeCategory.name, "手续费");

  const transfers = (await api.get(`/api/transfers?account_id=${wallet}`)).json;
  assert.equal(transfers.total, 2);
  const withdrawal = transfers.items.find((t) => t.to_account_id === bank);
  assert.equal(withdrawal.fee, 10);
  assert.equal(withdrawal.fee_transaction_id, fee.id);
  const balances = Object.fromEntries(
    (await api.get("/api/accounts")).json.map((a) => [a.id, a.balance]),
  );
  assert.equal(balances[wallet], -50000 - 10000 - 10 - 2600);
  assert.equal(balances[bank], 10000);
  assert.equal(balances[credit], 50000);

  // The same file again: nothing new, the transfers marked as written.
  res = await preview(WECHAT, query);
  assert.deepEqual(res.json.transfers.map((t) => t.duplicate), [true, true]);
  assert.equal(res.json.transfer_count, 0);
  res = await runImport(WECHAT, query);
  assert.equal(res.status, 200, res.text);
  assert.equal(res.json.entries_created, 0);
  assert.equal(res.json.transfers_created, 0);
  assert.equal((await api.get("/api/transfers")).json.total, 2);

  // A transfer deleted since is written again by the next import.
  assert.equal((await api.del(`/api/transfers/${withdrawal.id}`)).status, 204);
  res = await runImport(WECHAT, query);
  assert.equal(res.json.transfers_created, 1);
  assert.equal((await api.get("/api/transfers")).json.total, 2);
});

test("a neutral row whose two sides are one account stays left out", async () => {
  const accounts = (await api.get("/api/accounts")).json;
  const wallet = accounts.find((a) => a.name === "微信零钱").id;
  const res = await preview(
    WECHAT,
    mapQuery({ 零钱: wallet, "工商银行(1234)": wallet, "招商银行信用卡(8888)": wallet }),
  );
  assert.equal(res.status, 200, res.text);
  assert.deepEqual(
    res.json.skipped.map((s) => s.line),
    [4, 5, 8],
  );
  assert.equal(res.json.skipped[0].reason, "转出和转入是同一个账户，不记为转账");
  assert.equal(res.json.transfer_count, 0);
});

test("a bad, unknown or archived account is refused and nothing is written", async () => {
  const archived = await account("旧卡", "bank");
  const put = await api.put(`/api/accounts/${archived}`, { archived: true });
  assert.equal(put.status, 200, put.text);
  const before = (await api.get("/api/transactions")).json.total;
  const cases = [
    ["?account_map=" + encodeURIComponent("零钱"), "非法 account_map 参数: 零钱"],
    ["?account_map=" + encodeURIComponent("零钱:x"), "非法 account_map 参数: 零钱:x"],
    ["?account_map=" + encodeURIComponent(":3"), "非法 account_map 参数: :3"],
    [mapQuery({ 零钱: 999999 }), "账户不存在: 999999"],
    [mapQuery({ 零钱: archived }), `已归档的账户不能再记账: ${archived}`],
  ];
  for (const [query, error] of cases) {
    for (const send of [preview, runImport]) {
      const res = await send(WECHAT, query);
      assert.equal(res.status, 400, `${query}: ${res.text}`);
      assert.deepEqual(res.json, { error }, query);
    }
  }
  assert.equal((await api.get("/api/transactions")).json.total, before);
});
