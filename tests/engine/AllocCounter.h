// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the heap allocations this process makes, to show that a call makes
// none. Linking AllocCounter.cpp replaces the global operator new (and, in
// builds without AddressSanitizer, malloc and its kin) for the whole program.
#pragma once

// Allocations since the program started, all threads together.
long AllocationCount();

// True when plain malloc is counted too, not only operator new.
bool MallocIsCounted();
