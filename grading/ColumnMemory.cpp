// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ColumnMemory.h"

#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/MeasureColumns.h"
#include "grading/Output.h"
#include "grading/Sha256.h"

#include "engine/Hierarchy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The file is small (a few headers' worth); anything larger is not ours.
constexpr std::size_t kMaxMemoryBytes = std::size_t{1} << 20;

nlohmann::json ReadMemory(const std::string& path) {
    try {
        const std::string text = ReadWholeInput(path, -1, kMaxMemoryBytes);
        nlohmann::json memory = nlohmann::json::parse(text);
        if (memory.is_object())
            return memory;
    } catch (const CInputError&) {
    } catch (const nlohmann::json::exception&) {
    }
    return nlohmann::json::object();
}

// Each folder from the top that is missing, made for the user alone; an
// existing one must be a folder.
void MakeFolders(const fs::path& folder, const std::string& path) {
    fs::path at;
    for (const fs::path& part : folder) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST)
            throw CannotOpen(InputName(path), errno);
    }
    if (!fs::is_directory(folder))
        throw CannotOpen(InputName(path), ENOTDIR);
}

} // namespace

std::string HeaderKey(std::span<const std::string> header) {
    std::vector<std::string> sorted(header.begin(), header.end());
    std::sort(sorted.begin(), sorted.end());
    CSha256 sha;
    for (const std::string& field : sorted) {
        sha.Add(field);
        sha.Add("\n");
    }
    return sha.Hex();
}

std::string ColumnMemoryPath() {
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        config = fs::path(home) / ".config";
    else
        return {};
    return (config / "ostrel" / "columns.json").string();
}

std::vector<ColumnMapping> RecallColumns(const std::string& path, const std::string& key) {
    std::vector<ColumnMapping> mappings;
    if (path.empty())
        return mappings;
    const nlohmann::json memory = ReadMemory(path);
    const auto entry = memory.find(key);
    if (entry == memory.end() || !entry->is_object())
        return mappings;
    for (const auto& [measure, header] : entry->items()) {
        if (!header.is_string())
            return {};
        if (std::find(kMeasureLabels.begin(), kMeasureLabels.end(), measure) ==
            kMeasureLabels.end())
            return {};
        mappings.push_back({measure, header.get<std::string>()});
    }
    return mappings;
}

void RememberColumns(const std::string& path, const std::string& key,
                     const std::vector<ColumnMapping>& mappings) {
    if (path.empty())
        return;
    nlohmann::json memory = ReadMemory(path);
    nlohmann::json entry = nlohmann::json::object();
    for (const ColumnMapping& mapping : mappings)
        entry[mapping.measure] = mapping.header;
    memory[key] = std::move(entry);
    MakeFolders(fs::path(path).parent_path(), path);
    COutputFile out(path);
    out.Commit(WriteAll(out.Fd(), memory.dump(2) + "\n"));
}

std::optional<std::size_t> SuggestColumn(std::span<const std::string> header, std::size_t measure,
                                         std::span<const std::size_t> taken) {
    const std::string_view label = kMeasureLabels[measure];
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (std::find(taken.begin(), taken.end(), i) != taken.end())
            continue;
        const std::string_view name = StripPlatformSuffix(header[i]);
        if (name.empty())
            continue;
        if (name.find(label) != std::string_view::npos ||
            label.find(name) != std::string_view::npos)
            return i;
        // Two characters of the label in a row ("作业" of 作业成绩 in 平时作业):
        // the labels are Chinese, three bytes a character.
        for (std::size_t at = 0; at + 6 <= label.size(); at += 3)
            if (name.find(label.substr(at, 6)) != std::string_view::npos)
                return i;
    }
    return std::nullopt;
}
