// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Json.h"

#include "grading/Echo.h"

#include "engine/NumberText.h"

#include <cmath>

namespace {

void AppendJson(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            AppendJsonString(out, key);
            out += ": ";
            AppendJson(out, item);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (!first)
                out += ", ";
            first = false;
            AppendJson(out, item);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        // A name from a judgements file is shown as it reads: DEL, C1 and
        // bidirectional controls escaped too, which nlohmann leaves raw.
        AppendJsonString(out, value.get_ref<const std::string&>());
        break;
    case Json::value_t::number_float:
        // nlohmann writes 2.0 as "2.0"; the engine's number text keeps the
        // figures a script already compares ("2"), still the shortest form
        // that reads back to the same double. Non-finite values never get
        // here: JsonNumber stores them as strings.
        out += FormatNumber(value.get<double>());
        break;
    default:
        // Integers, booleans and null.
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        break;
    }
}

} // namespace

Json JsonNumber(double value) {
    if (!std::isfinite(value))
        return FormatNumber(value);
    return value;
}

std::string JsonLine(const Json& doc) {
    std::string out;
    AppendJson(out, doc);
    out += '\n';
    return out;
}
