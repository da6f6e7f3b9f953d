#pragma once

// Every subsystem of the engine, for C++ users: #include <orvane/orvane.hpp>.
// The build compiles, installs and tests the subsystems listed here, so adding
// one is one line below. Headers under core/ include each other by relative
// paths, so that they read the same in the source tree and once installed.

#include "errors.hpp"
#include "real_function.hpp"

#include "differentiation/differentiation.hpp"
#include "integration/integration.hpp"
#include "limits/limits.hpp"
#include "series/series.hpp"

#include "precise_differentiation/precise_differentiation.hpp"
#include "precise_integration/precise_integration.hpp"
#include "precise_limits/precise_limits.hpp"
#include "precise_series/precise_series.hpp"
