// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class file graded by DuckDB: every row with its total, the sum of the
// twelve scores times their global weights. Usage: node duckdb.js WEIGHTS.json IN OUT
// (WEIGHTS.json: ostrel-cli evaluate --json). Threads: DUCKDB_THREADS (default all).
const fs = require("fs");
const { DuckDBInstance } = require("@duckdb/node-api");
const [weightsFile, input, output] = process.argv.slice(2);
const weights = JSON.parse(fs.readFileSync(weightsFile, "utf8")).global_weights;
const quote = (text) => "'" + text.replace(/'/g, "''") + "'";
const total = weights
    .map(({ label, weight }) => `CAST("${label}" AS DOUBLE) * ${weight.toPrecision(17)}`)
    .join(" + ");
(async () => {
    const options = process.env.DUCKDB_THREADS ? { threads: process.env.DUCKDB_THREADS } : {};
    const instance = await DuckDBInstance.create(":memory:", options);
    const connection = await instance.connect();
    await connection.run(
        `COPY (SELECT *, ${total} AS total FROM read_csv(${quote(input)}, header = true)) ` +
            `TO ${quote(output)} (HEADER, DELIMITER ',')`);
})().catch((error) => {
    console.error(error.message);
    process.exit(1);
});
