// Cancellation shared by the engine, the geometry passes and the dialogs: the
// dialog sets g_AbortRequested; long loops poll it every kCancelPollInterval
// steps (counted per run in the context) and throw kCancelCode as an int.
#pragma once
#include <atomic>

#include "services/app_context.h"

extern std::atomic<bool> g_AbortRequested;

const int kCancelPollInterval = 20;
const int kCancelCode = 755;

// Set on the threads of a parallel phase while they run its items: each
// counts its own steps there, so that no two threads share the context's
// counter. Null on every other thread.
// The slot lives in one function of its own rather than in an extern
// thread_local, whose access across libraries goes through a wrapper.
int*& WorkerStepCounter();

// One poll; call it once per step of a polled loop.
inline void CancelPoll()
{
    int* const own = WorkerStepCounter();
    int& counter = own != nullptr ? *own : g_AppContext->m_StepCounter;
    if (++counter >= kCancelPollInterval)
    {
        counter = 0;
        if (g_AbortRequested)
            throw kCancelCode;
    }
}
