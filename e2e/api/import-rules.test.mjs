// Imports that count every yuan once and learn, over real HTTP: refunds and
// JD bills with the bill's own spending line, rules and their version,
// applying a rule to past entries, rows like another source's entry.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { client, useServer } from "./client.mjs";

const server = useServer();
const api = client(server);
const here = path.dirname(fileURLToPath(import.meta.url));
const FIXTURES = path.join(
  here,
  "..",
  "..",
  "backend",
  "internal",
  "application",
  "import",
  "testdata",
);
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name), "utf8");
const CSV = { "Content-Type": "text/csv; charset=utf-8" };

const preview = (text, query = "") =>
  api.post(`/api/import/preview${query}`, text, CSV);
const runImport = (text, query = "") =>
  api.post(`/api/import${query}`, text, CSV);

async function category(name, type) {
  const res = await api.post("/api/categories", { name, type });
  assert.equal(res.status, 201, res.text);
  return res.json.id;
}

async function removeAll() {
  for (const r of (await api.get("/api/rules")).json) {
    assert.equal((await api.del(`/api/rules/${r.id}`)).status, 204);
  }
  const txns = (await api.get("/api/transactions?size=500")).json.items;
  for (const t of txns)
    assert.equal((await api.del(`/api/transactions/${t.id}`)).status, 204);
  for (const c of (await api.get("/api/categories")).json) {
    assert.equal((await api.del(`/api/categories/${c.id}`)).status, 204);
  }
}

test("refunds and JD amounts count each yuan once, beside the bill's own spending line", async () => {
  const cases = [
    [
      "alipay_refunds.csv",
      "alipay",
      {
        count: 3,
        amount: 7000,
        counted_count: 3,
        counted_amount: 7000,
        agrees: true,
      },
    ],
    [
      "jd.csv",
      "jd",
      {
        count: 2,
        amount: 6693,
        counted_count: 2,
        counted_amount: 6693,
        agrees: true,
      },
    ],
    ["mavrel_export.csv", "mavrel", null],
  ];
  for (const [name, layout, summary] of cases) {
    const res = await preview(fixture(name));
    assert.equal(res.status, 200, res.text);
    assert.equal(res.json.layout, layout);
    assert.deepEqual(res.json.bill_summary, summary, name);
  }
  const changed = fixture("jd.csv").replace(
    "支出：2笔，66.93元",
    "支出：2笔，131.77元",
  );
  assert.equal((await preview(changed)).json.bill_summary.agrees, false);

  const done = await runImport(fixture("alipay_refunds.csv"));
  assert.deepEqual(done.json, {
    entries_created: 4,
    categories_created: 3,
    rows_skipped: 7,
  });
  const refund = (await api.get("/api/transactions?type=income")).json.items;
  assert.deepEqual(
    refund.map((t) => [t.amount, t.note]),
    [[8800, "电器城 退款-耳机"]],
  );
  const income = (await api.get("/api/categories")).json.find(
    (c) => c.id === refund[0].category_id,
  );
  assert.deepEqual([income.name, income.type], ["退款", "income"]);
  await removeAll();
});

test("rules: the list in order, moves, and every unsound rule refused with 400", async () => {
  const food = await category("餐饮", "expense");
  const wage = await category("工资", "income");
  const make = async (body) => (await api.post("/api/rules", body)).json;
  const a = await make({
    field: "counterparty",
    op: "contains",
    text: " 面馆 ",
    category_id: food,
  });
  assert.deepEqual(a, {
    id: a.id,
    position: 1,
    field: "counterparty",
    op: "contains",
    text: "面馆",
    type: null,
    min_amount: null,
    max_amount: null,
    layout: null,
    category_id: food,
    account_id: null,
    ignore: false,
  });
  const b = await make({
    field: "item",
    op: "equals",
    text: "推广",
    ignore: true,
  });
  const c = await make({
    field: "note",
    op: "starts_with",
    text: "工资",
    category_id: wage,
    position: 1,
  });
  const order = async () =>
    (await api.get("/api/rules")).json.map((r) => [r.id, r.position]);
  assert.deepEqual(await order(), [
    [c.id, 1],
    [a.id, 2],
    [b.id, 3],
  ]);
  const moved = await api.put(`/api/rules/${c.id}`, { position: 3 });
  assert.equal(moved.status, 200, moved.text);
  assert.equal(moved.json.text, "工资");
  assert.deepEqual(await order(), [
    [a.id, 1],
    [b.id, 2],
    [c.id, 3],
  ]);
  // Keys left out keep their values, null clears one.
  const cleared = (
    await api.put(`/api/rules/${a.id}`, {
      category_id: null,
      ignore: true,
      type: "expense",
    })
  ).json;
  assert.deepEqual(
    [cleared.text, cleared.category_id, cleared.ignore, cleared.type],
    ["面馆", null, true, "expense"],
  );
  const emptied = await api.put(`/api/rules/${a.id}`, { ignore: false });
  assert.deepEqual(
    [emptied.status, emptied.json],
    [400, { error: "规则须设定分类、账户或忽略之一" }],
  );
  assert.equal(
    (
      await api.put(`/api/rules/${a.id}`, '{"text": 5}', {
        "Content-Type": "application/json",
      })
    ).status,
    400,
  );

  const refused = [
    [
      { field: "counterparty", op: "contains", text: "  ", ignore: true },
      "规则的文字不能为空",
    ],
    [
      { field: "payee", op: "contains", text: "x", ignore: true },
      "未知的规则字段: payee",
    ],
    [
      { field: "note", op: "regex", text: "x", ignore: true },
      "未知的比较方式: regex",
    ],
    [
      { field: "note", op: "contains", text: "x", category_id: 999 },
      "分类不存在: 999",
    ],
    [
      { field: "note", op: "contains", text: "x", account_id: 5 },
      "账户不存在: 5",
    ],
    [
      { field: "note", op: "contains", text: "x" },
      "规则须设定分类、账户或忽略之一",
    ],
    [
      {
        field: "note",
        op: "contains",
        text: "x",
        type: "income",
        category_id: food,
      },
      "规则的类型与分类「餐饮」的类型不符",
    ],
    [
      {
        field: "note",
        op: "contains",
        text: "x",
        ignore: true,
        min_amount: 5,
        max_amount: 1,
      },
      "金额范围不正确",
    ],
    [
      {
        field: "note",
        op: "contains",
        text: "x",
        ignore: true,
        layout: "bank",
      },
      "未知的账单格式: bank",
    ],
  ];
  for (const [body, error] of refused) {
    const res = await api.post("/api/rules", body);
    assert.deepEqual(
      [res.status, res.json],
      [400, { error }],
      JSON.stringify(body),
    );
  }
  const bad = await api.put(`/api/rules/${a.id}`, { category_id: 999 });
  assert.deepEqual([bad.status, bad.json], [400, { error: "分类不存在: 999" }]);
  assert.deepEqual((await api.del("/api/rules/999")).json, {
    error: "规则不存在: 999",
  });
  assert.equal((await api.get("/api/rules")).json.length, 3);
  await removeAll();
});

test("the preview names each row's rule and its version; an import after a change asks to preview again", async () => {
  const food = await category("餐饮", "expense");
  await api.post("/api/rules", {
    field: "counterparty",
    op: "equals",
    text: "mg***",
    category_id: food,
  });
  const rule = (
    await api.post("/api/rules", {
      field: "counterparty",
      op: "contains",
      text: "面馆",
      category_id: food,
    })
  ).json;
  const bill = fixture("alipay_refunds.csv");
  const plan = (await preview(bill)).json;
  assert.deepEqual(
    plan.entries.map((e) => [e.line, e.category, e.rule_id]),
    [
      [7, "退款", null],
      [10, "日用百货", null],
      [11, "餐饮", rule.id],
      [14, "餐饮", rule.id],
    ],
  );
  await api.post("/api/rules", {
    field: "item",
    op: "equals",
    text: "毛巾",
    ignore: true,
    position: 1,
  });
  const stale = await runImport(bill, `?rules_version=${plan.rules_version}`);
  assert.deepEqual(
    [stale.status, stale.json],
    [409, { error: "预览之后导入规则已有改动，请重新预览后再导入" }],
  );
  assert.equal((await api.get("/api/transactions")).json.total, 0);

  const again = (await preview(bill)).json;
  assert.ok(
    again.skipped.some(
      (s) => s.line === 10 && /^规则 \d+：忽略$/.test(s.reason),
    ),
  );
  const done = await runImport(bill, `?rules_version=${again.rules_version}`);
  assert.equal(done.json.entries_created, 3);
  await removeAll();
});

test("a rule applied to past entries: a preview first, then one write, imported entries only", async () => {
  const other = await category("其他", "expense");
  const food = await category("餐饮", "expense");
  await runImport(fixture("alipay_refunds.csv"));
  const byHand = await api.post("/api/transactions", {
    type: "expense",
    amount: 900,
    category_id: other,
    note: "面馆 手记",
    happened_at: "2024-06-01T12:00:00+08:00",
  });
  assert.equal(byHand.status, 201, byHand.text);
  const rule = (
    await api.post("/api/rules", {
      field: "note",
      op: "contains",
      text: "面馆",
      category_id: food,
    })
  ).json;

  const look = await api.post(
    `/api/rules/${rule.id}/apply?start=2024-06-01&end=2024-06-30`,
  );
  assert.equal(look.status, 200, look.text);
  assert.deepEqual([look.json.count, look.json.written], [2, false]);
  assert.deepEqual(
    look.json.entries.map((e) => [e.amount, e.new_category_id]),
    [
      [1500, food],
      [2000, food],
    ],
  );
  assert.equal(
    (await api.get(`/api/transactions?category_id=${food}`)).json.total,
    0,
  );

  const done = await api.post(
    `/api/rules/${rule.id}/apply?start=2024-06-01&end=2024-06-30&confirm=1`,
  );
  assert.deepEqual([done.json.count, done.json.written], [2, true]);
  const notes = (
    await api.get(`/api/transactions?category_id=${food}`)
  ).json.items.map((t) => t.note);
  assert.deepEqual(notes.sort(), ["面馆 拉面", "面馆 炒饭"]);
  assert.equal(
    (await api.post(`/api/rules/${rule.id}/apply?confirm=1`)).json.count,
    0,
  );
  assert.equal((await api.post("/api/rules/999/apply")).status, 404);
  assert.equal(
    (await api.post(`/api/rules/${rule.id}/apply?start=2024-13-01`)).status,
    400,
  );
  const gone = await category("旧分类", "expense");
  const orphan = (
    await api.post("/api/rules", {
      field: "note",
      op: "contains",
      text: "面馆",
      type: "expense",
      category_id: gone,
    })
  ).json;
  assert.equal((await api.del(`/api/categories/${gone}`)).status, 204);
  const refused = await api.post(`/api/rules/${orphan.id}/apply?confirm=1`);
  assert.deepEqual(
    [refused.status, refused.json],
    [400, { error: `分类不存在: ${gone}` }],
  );
  await removeAll();
});

test("a row like another source's entry is flagged; the same order number is skipped unless kept", async () => {
  await runImport(fixture("jd.csv"));
  const wechat =
    "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n" +
    "2024-07-03 09:05:00,商户消费,京东,洗衣液,支出,¥41.93,零钱,支付成功,3001,/,/\n" +
    "2024-07-01 12:09:00,商户消费,京东到家,水果,支出,¥25.00,零钱,支付成功,W9,/,/\n" +
    "2024-07-01 12:30:00,商户消费,京东到家,水果,支出,¥25.00,零钱,支付成功,W10,/,/\n";
  const plan = (await preview(wechat)).json;
  assert.deepEqual(
    plan.entries.map((e) => [
      e.line,
      e.possible_duplicate?.amount ?? null,
      e.duplicate_choice,
    ]),
    [
      [2, 4193, "skip"],
      [3, 2500, "ask"],
      [4, null, null],
    ],
  );
  assert.deepEqual([plan.possible_duplicates, plan.importable], [2, 2]);
  assert.equal(
    plan.entries[0].possible_duplicate.note,
    "京东商城 洗衣液等 (已退款89.84)",
  );
  const done = await runImport(wechat, "?keep_rows=2&skip_rows=3");
  assert.deepEqual(done.json, {
    entries_created: 2,
    categories_created: 1,
    rows_skipped: 1,
  });
  assert.equal((await runImport(wechat, "?keep_rows=x")).status, 400);
  await removeAll();
});

test("a row booked by hand under another category keeps it in the preview and the import", async () => {
  const own =
    "ID,类型,金额(元),分类,备注,发生时间,创建时间\n" +
    "1,支出,12.50,餐饮,午饭,2024-05-01 12:00:00,2024-05-01 12:00:00\n" +
    "2,支出,3.00,餐饮,地铁,2024-05-01 18:00:00,2024-05-01 18:00:00\n";
  const food = await category("餐饮", "expense");
  const travel = await category("交通", "expense");
  const salary = await category("工资", "income");
  const shown = await preview(own, `?line_category=3:${travel}`);
  assert.equal(shown.status, 200, shown.text);
  assert.deepEqual(
    shown.json.entries.map((e) => [e.line, e.category_id]),
    [
      [2, food],
      [3, travel],
    ],
  );
  for (const [query, status] of [
    [`?line_category=3:${salary}`, 400],
    ["?line_category=3:999", 400],
    ["?line_category=x", 400],
  ]) {
    const refused = await runImport(own, query);
    assert.equal(refused.status, status, `${query}: ${refused.text}`);
  }
  assert.equal((await api.get("/api/transactions")).json.total, 0);
  const done = await runImport(own, `?line_category=3:${travel}`);
  assert.equal(done.status, 200, done.text);
  const stored = (await api.get("/api/transactions")).json.items;
  assert.deepEqual(
    stored.map((t) => [t.note, t.category_id]).sort(),
    [
      ["午饭", food],
      ["地铁", travel],
    ].sort(),
  );
  await removeAll();
});

test('a rule that names an account books the rows it matches on that account', async () => {
  const own =
    'ID,类型,金额(元),分类,备注,发生时间,创建时间\n' +
    '1,支出,12.50,餐饮,午饭,2024-05-01 12:00:00,2024-05-01 12:00:00\n' +
    '2,支出,3.00,餐饮,地铁,2024-05-01 18:00:00,2024-05-01 18:00:00\n'
  const food = await category('餐饮', 'expense')
  const card = await api.post('/api/accounts', { name: '饭卡', kind: 'other' })
  assert.equal(card.status, 201, card.text)
  const rule = await api.post('/api/rules', { field: 'note', op: 'contains', text: '午饭', account_id: card.json.id })
  assert.equal(rule.status, 201, rule.text)
  const done = await runImport(own)
  assert.equal(done.status, 200, done.text)
  const stored = (await api.get('/api/transactions')).json.items
  assert.deepEqual(stored.map((t) => [t.note, t.category_id, t.account_id]).sort(), [
    ['午饭', food, card.json.id],
    ['地铁', food, undefined],
  ].sort())
  assert.equal((await api.get(`/api/accounts/${card.json.id}`)).json.balance, -1250)
  await removeAll()
  assert.equal((await api.del(`/api/accounts/${card.json.id}`)).status, 204)
})
