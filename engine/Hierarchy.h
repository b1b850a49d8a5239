// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed hierarchy: one goal, three criteria, twelve measures. Every page
// and the result page take their labels and their order from here.
#pragma once

#include "engine/AhpModel.h"

#include <array>
#include <span>

inline constexpr const char* kGoalLabel = "程序\n\n设计\n\n能力";
inline constexpr const char* kGoalLayerLabel = "总目标层";
inline constexpr const char* kCriteriaLayerLabel = "准则层";
inline constexpr const char* kMeasuresLayerLabel = "措施层";
inline constexpr const char* kWeightLabel = "权重";

// What a person may give: a judgement (a comparison cell, a judgements file's
// value) and a score (a result-page field, a score-sheet cell). A score of 0
// is a real score, unlike a judgement, so its lower bound is 0 itself.
inline constexpr double kJudgementMin = 0.001;
inline constexpr double kJudgementMax = 1000;
inline constexpr double kScoreMin = 0;
inline constexpr double kScoreMax = 1000;

inline constexpr int kCriterionCount = 3;
inline constexpr int kMeasureCount = 12;

inline constexpr std::array<const char*, kCriterionCount> kCriterionLabels = {
    "教育学习", "实践经历", "获得评价"};

// In global order: the result page's score order.
inline constexpr std::array<const char*, kMeasureCount> kMeasureLabels = {
    "作业成绩", "考试成绩", "教育学历",                         // 教育学习
    "实践次数", "课题难度", "完成程度", "出错几率", "纠错能力", // 实践经历
    "老师评价", "工作评价", "获得证书", "获得奖励"};            // 获得评价

// The four comparison nodes: the goal compares the criteria, each criterion
// compares its measures.
enum class Node { Criteria, Education, Practice, Appraisal };

struct NodeInfo {
    Node node;
    int order;        // n of the node's n x n matrix
    int firstMeasure; // global index of its first element; -1 for the criteria node
};

inline constexpr std::array<NodeInfo, 4> kNodes = {{
    {Node::Criteria, 3, -1},
    {Node::Education, 3, 0},
    {Node::Practice, 5, 3},
    {Node::Appraisal, 4, 8},
}};

constexpr const NodeInfo& NodeInfoOf(Node node) {
    return kNodes[static_cast<int>(node)];
}

// Labels of the node's elements, in matrix row order.
constexpr std::span<const char* const> NodeElementLabels(Node node) {
    const NodeInfo& info = NodeInfoOf(node);
    if (info.firstMeasure < 0)
        return {kCriterionLabels.data(), kCriterionLabels.size()};
    return {kMeasureLabels.data() + info.firstMeasure, static_cast<std::size_t>(info.order)};
}

// The node's own arrays inside a model.
struct NodeArrays {
    int order;
    double* matrix;  // order * order, row-major
    double* weights; // order
};

// The same arrays, to read.
struct ConstNodeArrays {
    int order;
    const double* matrix;  // order * order, row-major
    const double* weights; // order
};

// Both forms from one table of which arrays are whose.
template <class Arrays, class Model> constexpr Arrays NodeArraysIn(Model& model, Node node) {
    switch (node) {
    case Node::Criteria:
        return {3, model.m_criteriaMatrix, model.m_criteriaWeights};
    case Node::Education:
        return {3, model.m_educationMatrix, model.m_educationWeights};
    case Node::Practice:
        return {5, model.m_practiceMatrix, model.m_practiceWeights};
    case Node::Appraisal:
        return {4, model.m_appraisalMatrix, model.m_appraisalWeights};
    }
    return {0, nullptr, nullptr};
}

constexpr NodeArrays NodeArraysOf(CAhpModel& model, Node node) {
    return NodeArraysIn<NodeArrays>(model, node);
}
constexpr ConstNodeArrays NodeArraysOf(const CAhpModel& model, Node node) {
    return NodeArraysIn<ConstNodeArrays>(model, node);
}
