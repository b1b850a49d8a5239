#include "cli/Judgements.h"

#include "cli/CliCore.h"
#include "cli/Echo.h"
#include "cli/Json.h"

#include "engine/AhpModel.h"
#include "engine/NumberText.h"

#include <set>

namespace {

constexpr std::string_view kFormat = "ostrel-judgements";
constexpr std::size_t kNodeCount = kNodes.size();

std::size_t UpperCount(int order) {
    return static_cast<std::size_t>(order * (order - 1) / 2);
}

std::string ValueText(const Json& value) {
    return EchoText(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

std::string NodeLabel(Node node) {
    if (node == Node::Criteria) {
        std::string goal = kGoalLabel;
        std::erase(goal, '\n');
        return goal;
    }
    return kCriterionLabels[static_cast<std::size_t>(node) - 1];
}

Judgements ParseJudgements(std::string_view text, std::string_view source) {
    const std::string where = std::string(source) + ": ";
    // nlohmann keeps the last of two equal keys; a file that says a list
    // twice is refused instead of read one way.
    std::set<std::string> topKeys;
    const Json::parser_callback_t noDuplicates =
        [&](int depth, nlohmann::detail::parse_event_t event, Json& parsed) {
            if (depth == 1 && event == nlohmann::detail::parse_event_t::key &&
                !topKeys.insert(parsed.get<std::string>()).second)
                throw CCliError(where + EchoText(parsed.get<std::string>()) + ": given twice");
            return true;
        };
    Json doc;
    try {
        doc = Json::parse(text, noDuplicates, true, false);
    } catch (const Json::parse_error& e) {
        throw CCliError(where + "not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const Json::exception&) {
        throw CCliError(where + "not valid JSON (a number beyond the double range)");
    }
    if (!doc.is_object())
        throw CCliError(where + "not a JSON object");

    Judgements judgements;
    std::array<bool, kNodeCount> seen{};
    bool sawFormat = false;
    bool sawVersion = false;
    for (const auto& [key, value] : doc.items()) {
        if (key == "format") {
            if (!value.is_string() || value.get<std::string>() != kFormat)
                throw CCliError(where + "format: " + ValueText(value) + " is not \"" +
                                std::string(kFormat) + "\"");
            sawFormat = true;
            continue;
        }
        if (key == "version") {
            if (!value.is_number_integer() || value.get<std::int64_t>() != 1)
                throw CCliError(where + "version: " + ValueText(value) +
                                " is not a version this program reads (1)");
            sawVersion = true;
            continue;
        }
        if (key == "name") {
            if (!value.is_string())
                throw CCliError(where + "name: " + ValueText(value) + " is not a string");
            judgements.name = value.get<std::string>();
            continue;
        }
        std::size_t node = 0;
        while (node < kNodeCount && key != kNodeKeys[node])
            ++node;
        if (node == kNodeCount)
            throw CCliError(where + EchoText(key) +
                            ": unknown key (the keys are format, version, name, criteria, "
                            "education, practice and appraisal)");
        const std::size_t count = UpperCount(kNodes[node].order);
        if (!value.is_array())
            throw CCliError(where + key + ": not a list of " + std::to_string(count) + " numbers");
        if (value.size() != count)
            throw CCliError(where + key + ": " + std::to_string(value.size()) +
                            " values, it takes " + std::to_string(count) +
                            " (the upper triangle, row by row)");
        std::vector<double>& upper = judgements.upper[node];
        for (std::size_t i = 0; i < count; ++i) {
            const Json& item = value[i];
            const std::string at = where + key + "[" + std::to_string(i) + "]: ";
            if (!item.is_number())
                throw CCliError(at + ValueText(item) + " is not a number");
            const double v = item.get<double>();
            if (!(v >= kJudgementMin && v <= kJudgementMax))
                throw CCliError(at + FormatNumber(v) + " is outside 0.001..1000");
            upper.push_back(v);
        }
        seen[node] = true;
    }
    if (!sawFormat)
        throw CCliError(where + "format: missing (it is \"" + std::string(kFormat) + "\")");
    if (!sawVersion)
        throw CCliError(where + "version: missing (it is 1)");
    for (std::size_t node = 0; node < kNodeCount; ++node)
        if (!seen[node])
            throw CCliError(where + kNodeKeys[node] + ": missing");
    return judgements;
}

Judgements ReadJudgementsFile(const std::string& path, const CliIo& io) {
    const std::string text = ReadWholeInput(path, io, kJudgementsMaxBytes);
    return ParseJudgements(text, InputName(path));
}

void AssembleFromUpper(int n, const double* upper, double* matrix) {
    // The pages' assembly: the diagonal and the upper cells as given, each
    // lower entry the reciprocal of its mirrored upper cell.
    std::size_t next = 0;
    for (int i = 0; i < n; ++i) {
        matrix[i * n + i] = 1.0;
        for (int j = i + 1; j < n; ++j)
            matrix[i * n + j] = upper[next++];
    }
    ReciprocalFromUpper(n, matrix);
}

bool Evaluation::AllConsistent() const {
    for (const NodeResult& node : nodes)
        if (node.result != AHP_OK)
            return false;
    return true;
}

Node Evaluation::FirstInconsistent() const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].result != AHP_OK)
            return kNodes[i].node;
    return Node::Criteria;
}

Evaluation Evaluate(const Judgements& judgements) {
    Evaluation evaluation;
    for (std::size_t i = 0; i < kNodeCount; ++i) {
        const NodeArrays arrays = NodeArraysOf(evaluation.model, kNodes[i].node);
        AssembleFromUpper(arrays.order, judgements.upper[i].data(), arrays.matrix);
        NodeResult& node = evaluation.nodes[i];
        node.order = arrays.order;
        node.result = CAhpModel::ComputeWeightsDetailed(arrays.order, arrays.matrix, arrays.weights,
                                                        &node.detail);
        for (int k = 0; k < arrays.order; ++k)
            node.weights[static_cast<std::size_t>(k)] = arrays.weights[k];
    }
    return evaluation;
}

std::array<double, kMeasureCount> GlobalWeights(const CAhpModel& model) {
    const double* criteria = model.m_criteriaWeights;
    const double* measures[3] = {model.m_educationWeights, model.m_practiceWeights,
                                 model.m_appraisalWeights};
    std::array<double, kMeasureCount> global{};
    for (std::size_t c = 0; c < 3; ++c) {
        const NodeInfo& info = kNodes[c + 1];
        for (int k = 0; k < info.order; ++k)
            global[static_cast<std::size_t>(info.firstMeasure + k)] = criteria[c] * measures[c][k];
    }
    return global;
}
