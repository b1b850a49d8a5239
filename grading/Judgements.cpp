// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Judgements.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"

#include "engine/AhpModel.h"
#include "engine/NumberText.h"

#include <nlohmann/json.hpp>

#include <set>

namespace {

// Keys in the order the file gives them, so that the first bad one is the
// one reported.
using Json = nlohmann::ordered_json;

constexpr std::string_view kFormat = "ostrel-judgements";
constexpr std::size_t kNodeCount = kNodes.size();

// A judgements file is an object of lists: anything nested deeper is no such
// file, and a value nested thousands deep would exhaust the stack when it is
// echoed or destroyed.
constexpr int kMaxDepth = 16;
// The file has seven keys and 25 numbers. The ordered object finds a key by
// a linear search on every insert, so a megabyte of distinct keys took 16 s;
// a megabyte of small values makes as many objects. Far more than a file
// holds is refused as it is read.
constexpr std::size_t kMaxKeys = 256;
constexpr std::size_t kMaxValues = 4096;

std::size_t UpperCount(int order) {
    return static_cast<std::size_t>(order * (order - 1) / 2);
}

std::string ValueText(const Json& value) {
    return EchoText(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

CInputError NotJudgements(const std::string& what, std::string_view source, std::string key) {
    return CInputError(what, InputErrorKind::NotJudgements,
                       {.file = std::string(source), .key = std::move(key)});
}

CInputError BadJudgement(const std::string& what, std::string_view source, std::string key,
                         std::size_t index, std::string value) {
    return CInputError(what, InputErrorKind::BadJudgement,
                       {.file = std::string(source),
                        .key = std::move(key),
                        .index = index,
                        .value = std::move(value)});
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
    std::size_t keys = 0;
    std::size_t values = 0;
    const Json::parser_callback_t noDuplicates =
        [&](int depth, nlohmann::detail::parse_event_t event, Json& parsed) {
            using Event = nlohmann::detail::parse_event_t;
            if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth)
                throw CInputError(where + "nested deeper than " + std::to_string(kMaxDepth) +
                                      " levels (a judgements file is an object of lists)",
                                  InputErrorKind::JsonTooDeep,
                                  {.file = std::string(source), .limit = kMaxDepth});
            const bool starts = event == Event::object_start || event == Event::array_start;
            if ((starts || event == Event::value) && ++values > kMaxValues)
                throw CInputError(where + "more than " + std::to_string(kMaxValues) +
                                      " values (a judgements file has 33)",
                                  InputErrorKind::JsonTooManyValues,
                                  {.file = std::string(source), .limit = kMaxValues});
            if (event != Event::key)
                return true;
            if (++keys > kMaxKeys)
                throw CInputError(where + "more than " + std::to_string(kMaxKeys) +
                                      " keys (a judgements file has seven)",
                                  InputErrorKind::JsonTooManyKeys,
                                  {.file = std::string(source), .limit = kMaxKeys});
            if (depth == 1 && !topKeys.insert(parsed.get<std::string>()).second)
                throw NotJudgements(where + EchoText(parsed.get<std::string>()) + ": given twice",
                                    source, EchoText(parsed.get<std::string>()));
            return true;
        };
    Json doc;
    try {
        doc = Json::parse(text, noDuplicates, true, false);
    } catch (const Json::parse_error& e) {
        throw CInputError(where + "not valid JSON (at byte " + std::to_string(e.byte) + ")",
                          InputErrorKind::NotJson, {.file = std::string(source), .limit = e.byte});
    } catch (const Json::exception&) {
        throw CInputError(where + "not valid JSON (a number beyond the double range)",
                          InputErrorKind::NotJson, {.file = std::string(source)});
    }
    if (!doc.is_object())
        throw NotJudgements(where + "not a JSON object", source, "");

    Judgements judgements;
    std::array<bool, kNodeCount> seen{};
    bool sawFormat = false;
    bool sawVersion = false;
    for (const auto& [key, value] : doc.items()) {
        if (key == "format") {
            if (!value.is_string() || value.get<std::string>() != kFormat)
                throw NotJudgements(where + "format: " + ValueText(value) + " is not \"" +
                                        std::string(kFormat) + "\"",
                                    source, "format");
            sawFormat = true;
            continue;
        }
        if (key == "version") {
            if (!value.is_number_integer() || value.get<std::int64_t>() != 1)
                throw NotJudgements(where + "version: " + ValueText(value) +
                                        " is not a version this program reads (1)",
                                    source, "version");
            sawVersion = true;
            continue;
        }
        if (key == "name") {
            if (!value.is_string())
                throw NotJudgements(where + "name: " + ValueText(value) + " is not a string",
                                    source, "name");
            judgements.name = value.get<std::string>();
            continue;
        }
        std::size_t node = 0;
        while (node < kNodeCount && key != kNodeKeys[node])
            ++node;
        if (node == kNodeCount)
            throw NotJudgements(where + EchoText(key) +
                                    ": unknown key (the keys are format, version, name, "
                                    "criteria, education, practice and appraisal)",
                                source, EchoText(key));
        const std::size_t count = UpperCount(kNodes[node].order);
        if (!value.is_array())
            throw NotJudgements(
                where + key + ": not a list of " + std::to_string(count) + " numbers", source, key);
        if (value.size() != count)
            throw CInputError(
                where + key + ": " + std::to_string(value.size()) + " values, it takes " +
                    std::to_string(count) + " (the upper triangle, row by row)",
                InputErrorKind::WrongValueCount,
                {.file = std::string(source), .key = key, .index = value.size(), .limit = count});
        std::vector<double>& upper = judgements.upper[node];
        for (std::size_t i = 0; i < count; ++i) {
            const Json& item = value[i];
            const std::string at = where + key + "[" + std::to_string(i) + "]: ";
            if (!item.is_number())
                throw BadJudgement(at + ValueText(item) + " is not a number", source, key, i,
                                   ValueText(item));
            const double v = item.get<double>();
            if (!(v >= kJudgementMin && v <= kJudgementMax))
                throw BadJudgement(at + FormatNumber(v) + " is outside 0.001..1000", source, key, i,
                                   FormatNumber(v));
            upper.push_back(v);
        }
        seen[node] = true;
    }
    if (!sawFormat)
        throw NotJudgements(where + "format: missing (it is \"" + std::string(kFormat) + "\")",
                            source, "format");
    if (!sawVersion)
        throw NotJudgements(where + "version: missing (it is 1)", source, "version");
    for (std::size_t node = 0; node < kNodeCount; ++node)
        if (!seen[node])
            throw NotJudgements(where + kNodeKeys[node] + ": missing", source, kNodeKeys[node]);
    return judgements;
}

Judgements ReadJudgementsFile(const std::string& path, int standardInput) {
    const std::string text = ReadWholeInput(path, standardInput, kJudgementsMaxBytes);
    return ParseJudgements(text, InputName(path));
}

std::string JudgementsText(const Judgements& judgements) {
    std::string out = "{\n  \"format\": \"";
    out += kFormat;
    out += "\",\n  \"version\": 1,\n";
    if (!judgements.name.empty()) {
        out += "  \"name\": ";
        AppendJsonString(out, judgements.name);
        out += ",\n";
    }
    for (std::size_t node = 0; node < kNodeCount; ++node) {
        out += "  \"";
        out += kNodeKeys[node];
        out += "\": [";
        const std::vector<double>& upper = judgements.upper[node];
        for (std::size_t i = 0; i < upper.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += FormatNumber(upper[i]);
        }
        out += node + 1 < kNodeCount ? "],\n" : "]\n";
    }
    out += "}\n";
    return out;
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
