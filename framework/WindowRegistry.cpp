// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window registry: the state the framework keeps beside each toolkit
// window, found by the window's handle, and the handle's widget for the
// framework's Qt side.
#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <unordered_map>

namespace afx {
namespace {

// Windows may still be open when the process ends from inside a handler, so
// the registry is never destroyed.
std::unordered_map<QWidget*, WindowState*>& Registry() {
    static auto* registry = new std::unordered_map<QWidget*, WindowState*>();
    return *registry;
}

} // namespace

HWND HandleOf(QWidget* widget) {
    return reinterpret_cast<HWND>(widget);
}

WindowState* StateOf(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    auto it = Registry().find(reinterpret_cast<QWidget*>(hWnd));
    return it == Registry().end() ? nullptr : it->second;
}

WindowState* StateOf(const CWnd* wnd) {
    return wnd ? StateOf(wnd->m_hWnd) : nullptr;
}

void Register(WindowState* state) {
    Registry()[state->widget] = state;
    state->wnd->m_hWnd = HandleOf(state->widget);
}

void Unregister(WindowState* state) {
    Registry().erase(state->widget);
    if (state->wnd && state->wnd->m_hWnd == HandleOf(state->widget))
        state->wnd->m_hWnd = nullptr;
}

WindowState* TopLevelStateOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    WindowState* state = StateOf(HandleOf(widget->window()));
    return (state && state->topLevel) ? state : nullptr;
}

} // namespace afx

using afx::StateOf;
using afx::WindowState;

QWidget* AfxWidgetOf(HWND window) {
    WindowState* state = StateOf(window);
    return state ? state->widget : nullptr;
}

QWidget* AfxWidgetOf(const CWnd* window) {
    return window ? AfxWidgetOf(window->m_hWnd) : nullptr;
}
