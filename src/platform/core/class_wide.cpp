/*
 * Keeps a list of the living ClassWideBase objects: constructors add, destructors remove, and
 * ResetAllClassWide resets each entry.
 */
#include "platform/core/class_wide.h"

#include <algorithm>
#include <vector>

namespace pw::detail {
namespace {
// Created on first use, so static objects can register whatever the initialisation order of their
// source files.
std::vector<ClassWideBase*>& All() {
    static std::vector<ClassWideBase*> all;
    return all;
}
}  // namespace

ClassWideBase::ClassWideBase() {
    All().push_back(this);
}
ClassWideBase::~ClassWideBase() {
    auto& a = All();
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
}
void ResetAllClassWide() {
    for (auto* c : All()) c->ResetToStart();
}
}  // namespace pw::detail
