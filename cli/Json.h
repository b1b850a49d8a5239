// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every JSON document ostrel-cli prints is built as an nlohmann::ordered_json
// (keys keep the order they were added in) and laid out here on one line.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

// A number for a JSON document. JSON has no not-a-number or infinity: those
// go in as the strings "NaN", "Infinity" and "-Infinity".
Json JsonNumber(double value);

// `doc` on one line, `{"key": value, ...}` with ", " between items, numbers
// in the shortest form that reads back to the same double ("2", not "2.0"),
// and a final newline.
std::string JsonLine(const Json& doc);
