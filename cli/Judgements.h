// The judgements file: the four upper triangles of one evaluation, read once
// and turned into the weights of the whole hierarchy.
//
//   {"format": "ostrel-judgements", "version": 1, "name": "...",
//    "criteria": [3 values], "education": [3], "practice": [10], "appraisal": [6]}
//
// Each list is the strict upper triangle of its node's matrix, row by row;
// the lower triangle is assembled from it exactly as the comparison pages do,
// so the weights are the same bits as the pages'.
#pragma once

#include "cli/NodeResult.h"
#include "cli/RunCli.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// A judgement's bounds: those of the comparison pages' fields.
inline constexpr double kJudgementMin = 0.001;
inline constexpr double kJudgementMax = 1000;

// A judgements file is a few hundred bytes; anything past this is not one.
inline constexpr std::size_t kJudgementsMaxBytes = 1 << 20;

// The file's key of each node, in the order of the hierarchy (kNodes).
inline constexpr std::array<const char*, 4> kNodeKeys = {"criteria", "education", "practice",
                                                         "appraisal"};

// What a person calls the node: the goal for the criteria (its label without
// the line breaks of the page), the criterion for its measures.
std::string NodeLabel(Node node);

struct Judgements {
    std::string name;                         // empty when the file has none
    std::array<std::vector<double>, 4> upper; // per node, in kNodes order
};

// Parses one judgements document. Anything malformed is a CCliError whose one
// line names `source`, the key and, for a value, its position
// ("j.json: practice[3]: 0 is outside 0.001..1000").
Judgements ParseJudgements(std::string_view text, std::string_view source);

// Reads and parses the file at `path` ("-": io.inFd).
Judgements ReadJudgementsFile(const std::string& path, const CliIo& io);

// The n x n row-major matrix of a strict upper triangle given row by row: 1
// on the diagonal, each judgement above it and its reciprocal below.
void AssembleFromUpper(int n, const double* upper, double* matrix);

// The weights of every node, computed once.
struct Evaluation {
    CAhpModel model; // matrices and weight vectors, as the pages leave them
    std::array<NodeResult, 4> nodes;

    bool AllConsistent() const;
    // The first node that is not AHP_OK; only when !AllConsistent().
    Node FirstInconsistent() const;
};

Evaluation Evaluate(const Judgements& judgements);

// The twelve global weights, criterion weight x measure weight, in measure
// order.
std::array<double, kMeasureCount> GlobalWeights(const CAhpModel& model);
