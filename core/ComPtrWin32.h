// Owner of one COM interface pointer: released once, on every way out.
#pragma once

#include <unknwn.h>

namespace tessary {

template <typename T> class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() { Close(); }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    TComPtr(TComPtr&& other) noexcept : FPtr(other.Detach()) {}
    TComPtr& operator=(TComPtr&& other) noexcept {
        if (this != &other) {
            Close();
            FPtr = other.Detach();
        }
        return *this;
    }

    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    // For functions that hand out a new reference through a T** or void** argument.
    T** Receive() {
        Close();
        return &FPtr;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    T* Detach() {
        T* p = FPtr;
        FPtr = nullptr;
        return p;
    }
    void Close() {
        if (FPtr) {
            FPtr->Release();
        }
        FPtr = nullptr;
    }

private:
    T* FPtr = nullptr;
};

} // namespace tessary
