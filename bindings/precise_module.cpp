#include "pybind11.hpp"

#include "module_entry.hpp"
#include "precise_registration.hpp"

namespace orvane::bindings {

py::object shortfall_name(Shortfall shortfall) {
    const char* name = nullptr;
    switch (shortfall) {
    case Shortfall::none:
        break;
    case Shortfall::budget:
        name = "budget";
        break;
    case Shortfall::roundoff:
        name = "roundoff";
        break;
    case Shortfall::divergence:
        name = "divergence";
        break;
    case Shortfall::not_a_number:
        name = "nan";
        break;
    case Shortfall::oscillation:
        name = "oscillation";
        break;
    }
    return name == nullptr ? py::object(py::none()) : py::object(py::str(name));
}

py::tuple estimate_tuple(const Estimate& estimate) {
    return py::make_tuple(estimate.value, estimate.error, estimate.evaluations, shortfall_name(estimate.shortfall));
}

}  // namespace orvane::bindings

ORVANE_MODULE(_orvane_precise, m) {
    m.doc() = "The engine of orvane.precise; use that package, which documents and checks every entry.";
    orvane::bindings::register_precise_integration(m);
    orvane::bindings::register_precise_series(m);
    orvane::bindings::register_precise_differentiation(m);
    orvane::bindings::register_precise_limits(m);
    orvane::bindings::register_precise_sums(m);
    orvane::bindings::register_precise_weighted(m);
}
