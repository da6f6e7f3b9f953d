/*
 * Builds _orvane_precise through the same ORVANE_MODULE entry as the core module, adding the
 * result types first and then each subsystem's entries.
 */
#include "pybind11.hpp"

#include "interpreter_internals.hpp"
#include "precise_registration.hpp"

ORVANE_MODULE(_orvane_precise, m) {
    m.doc() = "The engine of orvane.precise; use that package, which documents and checks every entry.";
    orvane::bindings::register_precise_results(m);
    orvane::bindings::register_precise_integration(m);
    orvane::bindings::register_precise_series(m);
    orvane::bindings::register_precise_differentiation(m);
    orvane::bindings::register_precise_limits(m);
}
