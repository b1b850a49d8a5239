// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Messages.h"

#include "engine/ConsistencyText.h"
#include "engine/Hierarchy.h"

#include <cerrno>

namespace {

// What the system said, in words a teacher knows, for the failures a
// desktop meets; anything rarer keeps its number.
std::string SystemReason(int code) {
    switch (code) {
    case ENOENT:
        return "文件或文件夹不存在";
    case EACCES:
    case EPERM:
        return "没有权限";
    case EROFS:
        return "该位置只读";
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间不足";
    case EISDIR:
        return "这是一个文件夹";
    case ENOTDIR:
        return "路径中有一项不是文件夹";
    case ENAMETOOLONG:
        return "文件名太长";
    case EIO:
        return "读写出错";
    default:
        return "系统错误 " + std::to_string(code);
    }
}

std::string NodeName(std::string_view key) {
    for (std::size_t i = 0; i < kNodeKeys.size(); ++i)
        if (key == kNodeKeys[i])
            return "“" + NodeLabel(kNodes[i].node) + "”";
    return "“" + std::string(key) + "”";
}

} // namespace

std::string InputErrorMessage(const CInputError& error) {
    const InputErrorDetails& d = error.Details();
    const std::string file = "“" + d.file + "”";
    switch (error.Kind()) {
    case InputErrorKind::CannotOpen:
        return "无法打开 " + file + "：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::CannotRead:
        return "无法读取 " + file + "：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::TooLarge:
        return file + " 超过 " + std::to_string(d.limit) + " 字节，不是判断文件。";
    case InputErrorKind::CannotCreate:
        return "无法在 " + file + " 所在的文件夹中写入：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::CannotWrite:
        return "无法写入 " + file + "：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::NoHeader:
        return "成绩表 " + file + " 是空的，没有标题行。";
    case InputErrorKind::MissingColumn:
        return "成绩表 " + file + " 的标题行（第 " + std::to_string(d.line) + " 行）缺少“" +
               d.column + "”列（十二项措施的列都要有）。";
    case InputErrorKind::RepeatedColumn:
        return "成绩表 " + file + " 的标题行（第 " + std::to_string(d.line) + " 行）中“" +
               d.column + "”列出现了不止一次。";
    case InputErrorKind::NotJson:
        if (d.limit > 0)
            return file + " 不是有效的 JSON 文件（第 " + std::to_string(d.limit) +
                   " 字节处出错）。";
        return file + " 不是有效的 JSON 文件（其中的数字超出范围）。";
    case InputErrorKind::NotJudgements:
        if (d.key.empty())
            return file + " 不是判断文件。";
        return file + " 不是可用的判断文件（“" + d.key + "”一项有误）。";
    case InputErrorKind::BadJudgement:
        return "判断文件 " + file + " 中 " + NodeName(d.key) + " 的第 " +
               std::to_string(d.index + 1) + " 个判断 " + d.value +
               " 不是 0.001 到 1000 之间的数。";
    case InputErrorKind::Other:
        break;
    }
    return "无法使用该文件。";
}

std::string RowProblemMessage(const RowProblem& problem) {
    switch (problem.kind) {
    case RowProblemKind::Malformed:
        return problem.csvProblem == CsvProblem::QuoteNotClosed ? "引号括起的字段没有结束"
                                                                : "引号括起的字段后还有文字";
    case RowProblemKind::FieldCount:
        return "这一行有 " + std::to_string(problem.fields) + " 个字段，与标题行不同";
    case RowProblemKind::Empty:
        return "成绩为空";
    case RowProblemKind::NotANumber:
        return "“" + problem.value + "”不是数字";
    case RowProblemKind::OutOfRange:
        return problem.value + " 不在 0 到 1000 之间";
    case RowProblemKind::Overflow:
        return "总分超出范围（" + problem.value + "）";
    case RowProblemKind::Excused:
        return "未评分（" + problem.value + "）";
    }
    return {};
}

std::string InconsistencyMessage(const Evaluation& evaluation) {
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        if (!NodeIsFinite(evaluation.nodes[i]))
            return "“" + NodeLabel(kNodes[i].node) + "”的权重超出范围，不能评分。";
    if (evaluation.AllConsistent())
        return {};
    const Node node = evaluation.FirstInconsistent();
    const auto index = static_cast<std::size_t>(node);
    const NodeResult& result = evaluation.nodes[index];
    std::string text = "“" + NodeLabel(node) + "”的判断矩阵";
    if (result.result == AHP_BAD_MATRIX)
        return text + "有误（输入矩阵错误。），不能评分。";
    text += "不满足一致性，不能评分。\n";
    text += ConsistencyToolTip(node, NodeArraysOf(evaluation.model, node).matrix, result.result,
                               result.detail.cr);
    return text;
}
