// Class-wide state (an `Instance` handle, a shared counter) that goes back to its starting
// value when the runtime is reset, so that every test and every new run starts clean.
#pragma once

#include <utility>

namespace pw {

namespace detail {
class ClassWideBase {
public:
    ClassWideBase();
    virtual ~ClassWideBase();
    virtual void ResetToStart() = 0;
};
void ResetAllClassWide();
}  // namespace detail

template <class T>
class ClassWide : public detail::ClassWideBase {
public:
    explicit ClassWide(T start = T{}) : start_(start), value_(std::move(start)) {}
    void ResetToStart() override { value_ = start_; }

    operator T&() { return value_; }              // NOLINT: reads like the plain field it stands for
    operator const T&() const { return value_; }  // NOLINT
    T& get() { return value_; }
    // Chains through a handle: `Instance->Method()` for a ClassWide<Ref<T>>.
    T& operator->() { return value_; }
    explicit operator bool() const { return static_cast<bool>(value_); }
    ClassWide& operator=(const T& v) {
        value_ = v;
        return *this;
    }

private:
    T start_;
    T value_;
};

}  // namespace pw
