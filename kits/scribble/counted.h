#pragma once

#include "scribbleengine.h"

#include <utility>

namespace ScribbleKit {

// The reference count every engine object keeps. The creator holds the
// first reference; the last Release frees the object.
template<class Interface, int InterfaceId>
class Counted : public Interface
{
public:
    bool QueryInterface(int interfaceId, void **out) override
    {
        if (interfaceId != InterfaceId || !out)
            return false;
        *out = static_cast<Interface *>(this);
        AddRef();
        return true;
    }
    int AddRef() override { return ++m_count; }
    int Release() override
    {
        const int count = --m_count;
        if (count <= 0)
            destroy();
        return count;
    }

protected:
    // Objects that may be released from within their own callbacks free
    // themselves later instead.
    virtual void destroy() { delete this; }

private:
    int m_count = 1;
};

// Holds one counted reference of an engine interface.
template<class Interface>
class Ref
{
public:
    Ref() = default;
    explicit Ref(Interface *object)
        : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref() { reset(); }

    void reset(Interface *object = nullptr)
    {
        if (object)
            object->AddRef();
        if (Interface *old = std::exchange(m_object, object))
            old->Release();
    }
    Interface *get() const { return m_object; }
    Interface *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    Interface *m_object = nullptr;
};

} // namespace ScribbleKit
