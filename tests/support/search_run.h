// What tests of the search share: the tolerances a search derives from a
// main tolerance, and a run environment of the test program's own.
#pragma once
#include "geometry/fuzz_data.h"
#include "services/settings_data.h"

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <string>
#include <unistd.h>

// Tolerances of a search in custom mode without curves: main = value, the
// others derived from it exactly as a search would.
inline void UseMainTolerance(double value)
{
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceCustom;
    settings.m_CustomTolerance = value;
    CurveList none;
    CFuzzData fuzz(none);
    fuzz.Calculate(none, settings);
}

// Debugger traces reach stderr (they are written only when TOLVANE_TRACE is
// set), and the settings files of a run go to a folder of this test program's
// own, named after prefix and the process.
inline void UseOwnRunFolder(const std::string& prefix)
{
    setenv("TOLVANE_TRACE", "1", 1);
    const boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    boost::filesystem::create_directories(folder);
    setenv("APPDATA", folder.string().c_str(), 1);
}
