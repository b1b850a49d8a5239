// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A teaching team's judgements on any bytes: the input is split at 0x1E
// (record separator) into up to eight members, each a weight byte and a
// judgements document. When every member reads, the combined judgements
// lie cell by cell between the members' values and within the bounds of a
// judgement, write and read back to the same doubles, and evaluate; the
// consensus lies between its least and 1 and the aggregated priorities sum
// to 1.
#include "grading/Evaluation.h"
#include "grading/InputError.h"
#include "grading/Judgements.h"
#include "grading/Team.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fputs("CombineFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

// A few ulps of room for the rounding of a mean that sits on a member's value.
bool Within(double value, double low, double high) {
    for (int i = 0; i < 4; ++i) {
        low = std::nextafter(low, 0.0);
        high = std::nextafter(high, 2000.0);
    }
    return value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<Judgements> members;
    std::vector<double> given;
    std::size_t start = 0;
    while (start < all.size() && members.size() < 8) {
        const std::size_t end = std::min(all.find('\x1e', start), all.size());
        const std::string_view record = all.substr(start, end - start);
        start = end + 1;
        if (record.empty())
            return 0;
        // 0.001 .. 1000 on a log scale.
        given.push_back(std::exp(std::log(0.001) +
                                 static_cast<unsigned char>(record[0]) / 255.0 * std::log(1e6)));
        try {
            members.push_back(ParseJudgements(record.substr(1), "member.json"));
        } catch (const CInputError&) {
            return 0; // JudgementsFuzz holds the refusals to account
        }
    }
    if (members.size() < 2)
        return 0;

    const TeamEvaluation team = EvaluateTeam(members, given);
    for (std::size_t node = 0; node < kNodes.size(); ++node) {
        const std::vector<double>& cells = team.combined.upper[node];
        if (cells.size() != members[0].upper[node].size())
            Fault("a combined list of the wrong length");
        for (std::size_t c = 0; c < cells.size(); ++c) {
            double low = kJudgementMax;
            double high = kJudgementMin;
            for (const Judgements& member : members) {
                low = std::min(low, member.upper[node][c]);
                high = std::max(high, member.upper[node][c]);
            }
            if (!(cells[c] >= kJudgementMin && cells[c] <= kJudgementMax))
                Fault("a combined judgement outside the bounds");
            if (!Within(cells[c], low, high))
                Fault("a combined judgement outside its members' values");
        }
        if (team.group.nodes[node].result == AHP_BAD_MATRIX)
            Fault("the combined judgements make a bad matrix");
        const double order = kNodes[node].order;
        const double least = 1 / std::min(order, static_cast<double>(members.size()));
        if (!(team.consensus[node] >= least - 1e-12 && team.consensus[node] <= 1))
            Fault("a consensus outside its range");
        double sum = 0;
        for (const double w : team.aip[node])
            sum += w;
        if (!(std::fabs(sum - 1) < 1e-12))
            Fault("aggregated priorities that do not sum to 1");
    }
    const Judgements back = ParseJudgements(JudgementsText(team.combined), "combined.json");
    if (back.upper != team.combined.upper)
        Fault("the combined file does not read back to the same judgements");
    return 0;
}
