#pragma once

// Every subject of the engine, for C++ users: #include <orvane/orvane.hpp>.
// Each subject's folder holds its fixed rules (fixed.hpp) beside its precise
// methods (precise.hpp). Headers under core/ include each other by relative
// paths, so that they read the same in the source tree and once installed.

#include "errors.hpp"
#include "real_function.hpp"

#include "differentiation/fixed.hpp"
#include "integration/fixed.hpp"
#include "limits/fixed.hpp"
#include "series/fixed.hpp"

#include "differentiation/multivariate.hpp"
#include "differentiation/precise.hpp"
#include "integration/precise.hpp"
#include "limits/precise.hpp"
#include "series/precise.hpp"
