#include "geometry/phase_clock.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool PhasesWanted()
{
    const char* value = std::getenv("TOLVANE_PHASES");
    return value != NULL && std::strcmp(value, "1") == 0;
}

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}
} // namespace

CPhaseClock::CPhaseClock() : m_On(PhasesWanted()), m_Start(), m_PhaseStart()
{
    if (m_On)
        m_Start = m_PhaseStart = Now();
}

CPhaseClock::Reading CPhaseClock::Now()
{
    Reading reading;
    reading.wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    rusage usage;
    std::memset(&usage, 0, sizeof(usage));
    getrusage(RUSAGE_SELF, &usage);
    reading.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return reading;
}

void CPhaseClock::EndPhase(const char* name)
{
    if (!m_On)
        return;
    const Reading now = Now();
    rusage usage;
    std::memset(&usage, 0, sizeof(usage));
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes.
    std::fprintf(stderr, "phase %s wall=%.6f cpu=%.6f peak_mb=%ld\n", name,
                 now.wall - m_PhaseStart.wall, now.cpu - m_PhaseStart.cpu,
                 long(usage.ru_maxrss / 1024));
    std::fflush(stderr);
    m_PhaseStart = now;
}

void CPhaseClock::EndAll(const char* what) const
{
    if (!m_On)
        return;
    const Reading now = Now();
    std::fprintf(stderr, "%s wall=%.6f cpu=%.6f\n", what, now.wall - m_Start.wall,
                 now.cpu - m_Start.cpu);
    std::fflush(stderr);
}
