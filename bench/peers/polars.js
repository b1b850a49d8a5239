// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class file graded by polars: every row with its total, the sum of the
// twelve scores times their global weights. Usage: node polars.js WEIGHTS.json IN OUT
// (WEIGHTS.json: ostrel-cli evaluate --json). Threads: POLARS_MAX_THREADS.
const fs = require("fs");
const pl = require("nodejs-polars");
const [weightsFile, input, output] = process.argv.slice(2);
const weights = JSON.parse(fs.readFileSync(weightsFile, "utf8")).global_weights;
let total = null;
for (const { label, weight } of weights) {
    const term = pl.col(label).cast(pl.Float64).mul(pl.lit(weight));
    total = total === null ? term : total.add(term);
}
const frame = pl.readCSV(input, { inferSchemaLength: 10000 }).withColumn(total.alias("total"));
frame.writeCSV(output);
