// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Messages.h"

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
    const auto n = [](std::size_t value) { return std::to_string(value); };
    // Where in a workbook: its part and the part's line.
    const std::string part = "工作簿 " + file + " 的 " + d.part + " 第 " + n(d.line) + " 行";
    const std::string sheetLine = "成绩表 " + file + " 第 " + n(d.line) + " 行";
    switch (error.Kind()) {
    case InputErrorKind::CannotOpen:
        return "无法打开 " + file + "：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::CannotRead:
        return "无法读取 " + file + "：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::TooLarge:
        return file + " 超过 " + n(d.limit) + " 字节，不是判断文件。";
    case InputErrorKind::CannotCreate:
        return "无法在 " + file + " 所在的文件夹中写入：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::CannotWrite:
        if (d.systemError == 0 && !d.value.empty())
            return "无法写入 " + file + "：" + d.value + "。";
        return "无法写入 " + file + "：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::NoHeader:
        return "成绩表 " + file + " 是空的，没有标题行。";
    case InputErrorKind::MissingColumn:
        return "成绩表 " + file + " 的标题行（第 " + n(d.line) + " 行）缺少“" + d.column +
               "”列（十二项措施的列都要有）。";
    case InputErrorKind::RepeatedColumn:
        return "成绩表 " + file + " 的标题行（第 " + n(d.line) + " 行）中“" + d.column +
               "”列出现了不止一次。";
    case InputErrorKind::NotJson:
        if (d.limit > 0)
            return file + " 不是有效的 JSON 文件（第 " + n(d.limit) + " 字节处出错）。";
        return file + " 不是有效的 JSON 文件（其中的数字超出范围）。";
    case InputErrorKind::NotJudgements:
        if (d.key.empty())
            return file + " 不是判断文件。";
        return file + " 不是可用的判断文件（“" + d.key + "”一项有误）。";
    case InputErrorKind::BadJudgement:
        return "判断文件 " + file + " 中 " + NodeName(d.key) + " 的第 " + n(d.index + 1) +
               " 个判断 " + d.value + " 不是 0.001 到 1000 之间的数。";
    case InputErrorKind::WrongValueCount:
        return "判断文件 " + file + " 中 " + NodeName(d.key) + " 有 " + n(d.index) +
               " 个值，应有 " + n(d.limit) + " 个（判断矩阵的上三角，逐行）。";
    case InputErrorKind::JsonTooDeep:
        return file + " 嵌套超过 " + n(d.limit) + " 层，不是判断文件。";
    case InputErrorKind::JsonTooManyValues:
        return file + " 有超过 " + n(d.limit) + " 个值，不是判断文件（判断文件有 33 个）。";
    case InputErrorKind::JsonTooManyKeys:
        return file + " 有超过 " + n(d.limit) + " 个键，不是判断文件（判断文件有七个）。";
    case InputErrorKind::RowTooLong:
        return sheetLine + "超过 " + n(d.limit / (1 << 20)) +
               " MiB（一行或一个单元格最多这么长）。";
    case InputErrorKind::NotInEncoding:
        return sheetLine + "有不属于 " + d.encoding + " 编码的字节 " + d.value +
               "（文件的编码也许是另一种）。";
    case InputErrorKind::CutCharacter:
        return "成绩表 " + file + " 在一个 " + d.encoding + " 字符的中间结束（第 " + n(d.line) +
               " 行，" + d.value + "）。";
    case InputErrorKind::CannotDecode:
        return "无法按 " + d.encoding + " 读取 " + file + "：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::ZipAsText:
        return file + " 是压缩包（Excel 工作簿就是），工作簿的文件名要以 .xlsx 结尾。";
    case InputErrorKind::OldExcelFormat:
        return file + " 不是可读的成绩表：请在 Excel、WPS 或 LibreOffice 中另存为 .xlsx 或 .csv。";
    case InputErrorKind::HeaderQuoteNotClosed:
        return "成绩表 " + file + " 的标题行（第 " + n(d.line) + " 行）第 " + n(d.index + 1) +
               " 个字段的引号没有结束。";
    case InputErrorKind::HeaderTextAfterQuote:
        return "成绩表 " + file + " 的标题行（第 " + n(d.line) + " 行）第 " + n(d.index + 1) +
               " 个字段的引号后还有文字。";
    case InputErrorKind::NotWorkbook:
        return file + " 不是 Excel 工作簿（" + d.value + "）。";
    case InputErrorKind::MissingPart:
        return file + " 不是 Excel 工作簿：其中没有 " + d.part + "。";
    case InputErrorKind::DuplicatePart:
        return "工作簿 " + file + " 中 " + d.part + " 出现了两次，不知道该读哪一个。";
    case InputErrorKind::ZipBomb:
        return "工作簿 " + file + " 中 " + d.part + " 解压后是压缩大小的 " + n(d.limit) +
               " 倍，作为压缩炸弹拒绝读取。";
    case InputErrorKind::EncryptedPart:
        return "工作簿 " + file + " 中 " + d.part + " 已加密，无法读取：请先取消密码再保存。";
    case InputErrorKind::CannotReadPart:
        return "无法读取工作簿 " + file + " 中的 " + d.part + "（" + d.value + "）。";
    case InputErrorKind::PartLongerThanSaid:
        return "工作簿 " + file + " 中 " + d.part + " 比压缩包目录所记的长，文件已损坏。";
    case InputErrorKind::BadXml:
        return part + "的 XML 有误（" + d.value + "），文件已损坏。";
    case InputErrorKind::XmlDoctype:
        return part + "有文档类型声明（DTD），工作簿中不会有，拒绝读取。";
    case InputErrorKind::XmlTooDeep:
        return part + "的元素嵌套超过 " + n(d.limit) + " 层，拒绝读取。";
    case InputErrorKind::CellTooLong:
        return part + "有一个单元格超过 " + n(d.limit) + " 字节，拒绝读取。";
    case InputErrorKind::BadRowNumber:
        return part + "的行号“" + d.value + "”不是行号。";
    case InputErrorKind::RowsOutOfOrder:
        return part + "：第 " + n(d.index) + " 行在第 " + n(d.limit) + " 行之后，顺序有误。";
    case InputErrorKind::BadCellReference:
        return part + "的单元格“" + d.value + "”不是单元格的位置。";
    case InputErrorKind::CellPastLastColumn:
        return part + "有一个单元格在最后一列 XFD 之后。";
    case InputErrorKind::BadSharedString:
        return part + "引用的共享字符串 " + d.value + " 不存在（工作簿只有 " + n(d.limit) +
               " 个）。";
    case InputErrorKind::NoSheet:
        return "工作簿 " + file + " 中没有工作表。";
    case InputErrorKind::SheetWithoutPart:
        return "工作簿 " + file + " 中的工作表“" + d.sheet + "”没有内容。";
    case InputErrorKind::NoSuchSheet:
        return "工作簿 " + file + " 中没有名为或编号为“" + d.value + "”的工作表（共 " + n(d.limit) +
               " 个：" + d.sheet + "）。";
    case InputErrorKind::TemporaryFile:
        if (d.systemError == 0)
            return "读取 " + file + " 时临时文件不完整。";
        return "读取 " + file + " 时无法写临时文件：" + SystemReason(d.systemError) + "。";
    case InputErrorKind::OutOfMemory:
        return "内存不足，无法读取 " + file + "。";
    case InputErrorKind::TooManyRows:
        return file + " 的行数超过 Excel 工作表能容纳的 " + n(d.limit) + " 行，请改存为 CSV。";
    case InputErrorKind::BadColumnOption:
        return "列对应“" + d.value + "”要写成 措施=标题（例如 作业成绩=平时作业）。";
    case InputErrorKind::UnknownMeasure:
        return "列对应“" + d.value + "”中的“" + d.column + "”不是十二项措施之一。";
    case InputErrorKind::WeightCount:
        return "给了 " + n(d.index) + " 个权重，但有 " + n(d.limit) + " 个判断文件。";
    case InputErrorKind::BadWeight:
        return "权重 " + d.value + " 不是正数。";
    case InputErrorKind::NotRegularFile:
        return file + " 不是普通文件（可能是管道、设备或文件夹），无法使用。";
    case InputErrorKind::Other:
    case InputErrorKind::Count:
        break;
    }
    return kGenericInputError;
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
    case RowProblemKind::NoSavedValue:
        return "公式没有保存的值（在 Excel、WPS 或 LibreOffice 中打开并保存一次即可存下）";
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
