// Handing a new object to a container of raw owning pointers.
#pragma once
#include <memory>

// The container takes the object only once its slot exists: a failed
// allocation on the way frees the object instead of leaking it.
template <class Container, class T> void AppendOwned(Container& owner, std::unique_ptr<T> object)
{
    owner.push_back(object.get());
    static_cast<void>(object.release()); // the container owns it now
}
