// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class file graded by DuckDB as grade grades it: every column copied as
// read (all of them text), then the total (the twelve scores times their
// global weights) and the grade text, the band's word and the total to two
// decimals ("良好（5.20）"). Usage: node duckdb.js WEIGHTS.json IN OUT
// (WEIGHTS.json: ostrel-cli evaluate --json). Threads: DUCKDB_THREADS
// (default all).
const fs = require("fs");
const { DuckDBInstance } = require("@duckdb/node-api");
const [weightsFile, input, output] = process.argv.slice(2);
const weights = JSON.parse(fs.readFileSync(weightsFile, "utf8")).global_weights;
const quote = (text) => "'" + text.replace(/'/g, "''") + "'";
const total = weights
    .map(({ label, weight }) => `CAST("${label}" AS DOUBLE) * ${weight.toPrecision(17)}`)
    .join(" + ");
// A band is reached within 1e-12 of its limit, as grade reaches it.
const reach = (from) => (from - from * 1e-12).toPrecision(17);
const word =
    `CASE WHEN t >= ${reach(6)} THEN '优秀' WHEN t >= ${reach(4)} THEN '良好' ` +
    `WHEN t >= ${reach(2)} THEN '及格' ELSE '不及格' END`;
(async () => {
    const options = process.env.DUCKDB_THREADS ? { threads: process.env.DUCKDB_THREADS } : {};
    const instance = await DuckDBInstance.create(":memory:", options);
    const connection = await instance.connect();
    await connection.run(
        `COPY (SELECT * EXCLUDE (t), t AS total, ${word} || '（' || printf('%.2f', t) || '）' ` +
            `AS grade FROM (SELECT *, ${total} AS t FROM read_csv(${quote(input)}, ` +
            `header = true, all_varchar = true))) TO ${quote(output)} (HEADER, DELIMITER ',')`);
})().catch((error) => {
    console.error(error.message);
    process.exit(1);
});
