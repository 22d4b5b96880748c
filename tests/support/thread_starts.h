// Test programs that check which threads the engine starts count every
// thread the program starts: pthread_create is replaced by one that counts
// and then calls the C library's. Include this header in exactly one of the
// program's sources.
#pragma once
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <atomic>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>

namespace thread_starts_detail
{
inline std::atomic<size_t>& Count()
{
    static std::atomic<size_t> count(0);
    return count;
}
} // namespace thread_starts_detail

// Threads the program has started so far, whoever started them.
inline size_t ThreadsStarted()
{
    return thread_starts_detail::Count().load();
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* argument)
{
    typedef int (*Create)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    thread_starts_detail::Count().fetch_add(1);
    return next(thread, attr, start, argument);
}
