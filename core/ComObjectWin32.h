// A COM object of ours on the heap, implementing interface I: references counted (atomically: COM may release an
// object from another thread), the object deleted at the last Release, and QueryInterface answering IUnknown and
// whatever else Supports accepts, always as I.
#pragma once

#include <unknwn.h>

#include <atomic>

namespace tessary {

template <typename I> class TComObject : public I {
public:
    TComObject() = default;
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || Supports(riid)) {
            *object = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --FReferences;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~TComObject() = default;
    // The interfaces besides IUnknown that this object answers.
    virtual bool Supports(REFIID riid) const = 0;

private:
    std::atomic<ULONG> FReferences{1};
};

} // namespace tessary
