// Cancellation shared by the engine, the geometry passes and the dialogs: the
// dialog sets g_AbortRequested; long loops poll it every kCancelPollInterval
// steps (counted per run in the context) and throw kCancelCode as an int.
#pragma once
#include <atomic>

#include "services/app_context.h"

extern std::atomic<bool> g_AbortRequested;

const int kCancelPollInterval = 20;
const int kCancelCode = 755;

// One poll; call it once per step of a polled loop.
inline void CancelPoll()
{
    if (++g_AppContext->m_StepCounter >= kCancelPollInterval)
    {
        g_AppContext->m_StepCounter = 0;
        if (g_AbortRequested)
            throw kCancelCode;
    }
}
