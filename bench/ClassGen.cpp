// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-class-gen ROWS SEED OUT: a class file for trying ostrel-cli grade on
// a large class (the benchmark makes its own).
#include "ClassFile.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: ostrel-class-gen ROWS SEED OUT\n", stderr);
        return 2;
    }
    if (!WriteClassFile(argv[3], std::strtoull(argv[1], nullptr, 10),
                        std::strtoull(argv[2], nullptr, 10))) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
