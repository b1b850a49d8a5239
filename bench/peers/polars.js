// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class file graded by polars as grade grades it: every column copied as
// read (all of them strings), then the total (the twelve scores times their
// global weights) and the grade text, the band's word and the total to two
// decimals ("良好（5.20）"). Usage: node polars.js WEIGHTS.json IN OUT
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
// A band is reached within 1e-12 of its limit, as grade reaches it.
const reach = (from) => from - from * 1e-12;
const word = pl
    .when(total.gtEq(reach(6)))
    .then(pl.lit("优秀"))
    .when(total.gtEq(reach(4)))
    .then(pl.lit("良好"))
    .when(total.gtEq(reach(2)))
    .then(pl.lit("及格"))
    .otherwise(pl.lit("不及格"));
const cents = total.mul(100).round(0).cast(pl.Int64);
const grade = pl.concatString(
    [
        word,
        pl.lit("（"),
        cents.minus(cents.modulo(100)).divideBy(100).cast(pl.Int64).cast(pl.Utf8),
        pl.lit("."),
        cents.modulo(100).cast(pl.Int64).cast(pl.Utf8).str.zFill(2),
        pl.lit("）"),
    ],
    "");
const frame = pl.readCSV(input, { inferSchemaLength: 0 });
frame.withColumns(total.alias("total"), grade.alias("grade")).writeCSV(output);
