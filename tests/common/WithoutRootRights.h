// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of files that cannot be read need a user whom the file's mode keeps
// out; root reads a file of mode 000 all the same. Under root this takes the
// effective user and group of "nobody" for its lifetime and gives root back
// afterwards, so those tests run on CI machines that test as root too.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

class WithoutRootRights {
public:
    WithoutRootRights() {
        if (geteuid() != 0)
            return;
        constexpr uid_t kNobody = 65534;
        constexpr gid_t kNogroup = 65534;
        m_switched = setegid(kNogroup) == 0 && seteuid(kNobody) == 0;
        if (!m_switched)
            ADD_FAILURE() << "could not take the rights of nobody";
    }
    ~WithoutRootRights() {
        if (m_switched) {
            // Back to root, user first: only root may change the group again.
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    WithoutRootRights(const WithoutRootRights&) = delete;
    WithoutRootRights& operator=(const WithoutRootRights&) = delete;

private:
    bool m_switched = false;
};
