#include "cli/Json.h"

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
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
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
    case Json::value_t::number_float:
        // nlohmann writes 2.0 as "2.0"; the engine's number text keeps the
        // figures a script already compares ("2"), still the shortest form
        // that reads back to the same double. Non-finite values never get
        // here: JsonNumber stores them as strings.
        out += FormatNumber(value.get<double>());
        break;
    default:
        // Strings (escaped by nlohmann; text that is not UTF-8 is replaced
        // rather than thrown over), integers, booleans and null.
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
