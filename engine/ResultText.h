// Names and status texts of the result codes of the weight computation.
#pragma once

#include "engine/AhpModel.h"

// "AHP_OK", "AHP_BAD_MATRIX", "AHP_INCONSISTENT"; nullptr for any other code.
constexpr const char* ResultName(int result) {
    switch (result) {
    case AHP_OK:
        return "AHP_OK";
    case AHP_BAD_MATRIX:
        return "AHP_BAD_MATRIX";
    case AHP_INCONSISTENT:
        return "AHP_INCONSISTENT";
    }
    return nullptr;
}

// The text a comparison page shows for the result; nullptr for any other code.
constexpr const char* ResultStatusText(int result) {
    switch (result) {
    case AHP_OK:
        return "验证成功。";
    case AHP_BAD_MATRIX:
        return "输入矩阵错误。";
    case AHP_INCONSISTENT:
        return "不满足一致性。";
    }
    return nullptr;
}
