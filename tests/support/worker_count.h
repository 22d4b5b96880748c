// TOLVANE_THREADS set for the life of the object, and what it was before put
// back afterwards, so that a test can run a phase on a given number of workers.
#pragma once
#include <cstdlib>
#include <string>

class WorkerCount
{
public:
    explicit WorkerCount(int count)
    {
        if (const char* old = std::getenv("TOLVANE_THREADS"))
        {
            m_Had = true;
            m_Old = old;
        }
        setenv("TOLVANE_THREADS", std::to_string(count).c_str(), 1);
    }
    ~WorkerCount()
    {
        if (m_Had)
            setenv("TOLVANE_THREADS", m_Old.c_str(), 1);
        else
            unsetenv("TOLVANE_THREADS");
    }
    WorkerCount(const WorkerCount&) = delete;
    WorkerCount& operator=(const WorkerCount&) = delete;

private:
    bool m_Had = false;
    std::string m_Old;
};
