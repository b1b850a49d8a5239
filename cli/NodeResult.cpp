// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/NodeResult.h"

#include "grading/Echo.h"

#include "engine/NumberText.h"
#include "engine/ResultText.h"

#include <utility>

namespace {

bool Computed(const NodeResult& node) {
    return node.result != AHP_BAD_MATRIX;
}

} // namespace

Json NodeJson(const NodeResult& node) {
    Json json = Json::object();
    json["order"] = node.order;
    json["result"] = ResultName(node.result);
    json["code"] = node.result;
    json["status"] = ResultStatusText(node.result);
    if (Computed(node)) {
        Json weights = Json::array();
        for (int k = 0; k < node.order; ++k)
            weights.push_back(JsonNumber(node.weights[static_cast<std::size_t>(k)]));
        json["weights"] = std::move(weights);
        json["lambda_max"] = JsonNumber(node.detail.lambdaMax);
        json["ci"] = JsonNumber(node.detail.ci);
        json["cr"] = JsonNumber(node.detail.cr);
    } else {
        for (const char* key : {"weights", "lambda_max", "ci", "cr"})
            json[key] = nullptr;
    }
    return json;
}

std::string NodeText(const NodeResult& node, std::span<const char* const> labels) {
    std::string out = "result: ";
    out += ResultName(node.result);
    out += "\nstatus: ";
    out += ResultStatusText(node.result);
    // Appended piece by piece: "text" + std::string trips GCC 12's
    // -Wrestrict at -O3 with a false positive.
    out += "\norder: ";
    out += std::to_string(node.order);
    out += "\n";
    if (!Computed(node))
        return out;
    out += "weights:";
    for (int k = 0; k < node.order; ++k) {
        const auto index = static_cast<std::size_t>(k);
        if (!labels.empty()) {
            out += "\n  ";
            out += labels[index];
        }
        out += ' ';
        out += FormatNumber(node.weights[index]);
    }
    for (const auto& [name, value] :
         {std::pair{"\nlambda_max: ", node.detail.lambdaMax}, std::pair{"\nci: ", node.detail.ci},
          std::pair{"\ncr: ", node.detail.cr}}) {
        out += name;
        out += FormatNumber(value);
    }
    out += '\n';
    return out;
}

std::string NameHeading(const Judgements& judgements) {
    if (judgements.name.empty())
        return {};
    return "name: " + EchoText(judgements.name, judgements.name.size()) + "\n\n";
}

std::string NodeHeading(std::size_t index) {
    std::string heading = "node: ";
    heading += kNodeKeys[index];
    heading += " (" + NodeLabel(kNodes[index].node) + ")\n";
    return heading;
}
