// Phase timings of a search for those who tune it: with TOLVANE_PHASES=1 in
// the environment every phase writes to stderr
//   phase <name> wall=<seconds> cpu=<seconds> peak_mb=<n>
// and the whole run, at its end,
//   <what> wall=<seconds> cpu=<seconds>
// cpu is the process's time on all its threads; peak_mb its peak resident
// memory so far. Without the variable the clock reads nothing and writes
// nothing.
#pragma once

class CPhaseClock
{
public:
    CPhaseClock();

    // Ends the phase that began at the previous phase's end (or when the
    // clock was made) and writes its line.
    void EndPhase(const char* name);

    // Writes the line of the whole run since the clock was made.
    void EndAll(const char* what) const;

    bool IsOn() const { return m_On; }

private:
    struct Reading
    {
        double wall;
        double cpu;
    };

    static Reading Now();

    bool m_On;
    Reading m_Start;
    Reading m_PhaseStart;
};
