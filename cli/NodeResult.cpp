#include "cli/NodeResult.h"

#include "engine/NumberText.h"
#include "engine/ResultText.h"

#include <cmath>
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

bool NodeIsFinite(const NodeResult& node) {
    if (!Computed(node))
        return true;
    for (int k = 0; k < node.order; ++k)
        if (!std::isfinite(node.weights[static_cast<std::size_t>(k)]))
            return false;
    return std::isfinite(node.detail.lambdaMax) && std::isfinite(node.detail.ci) &&
           std::isfinite(node.detail.cr);
}
