// Objects created on zero-filled storage: every member that a constructor
// does not set starts as zero. Destroy them with DeleteZeroFilled (or, for a
// class with a virtual destructor, plain delete).
#pragma once
#include <cstring>
#include <new>
#include <utility>

template <class T, class... Args> T* NewZeroFilled(Args&&... args)
{
    void* storage = ::operator new(sizeof(T));
    std::memset(storage, 0, sizeof(T));
    try
    {
        return new (storage) T(std::forward<Args>(args)...);
    }
    catch (...)
    {
        ::operator delete(storage);
        throw;
    }
}

template <class T> void DeleteZeroFilled(T* object)
{
    if (!object)
        return;
    object->~T();
    ::operator delete(static_cast<void*>(object));
}
