#include "pybind11.hpp"

#include "precise_registration.hpp"

namespace orvane::bindings {

py::tuple estimate_tuple(const Estimate& estimate) {
    const char* shortfall = nullptr;
    switch (estimate.shortfall) {
    case Shortfall::none:
        break;
    case Shortfall::budget:
        shortfall = "budget";
        break;
    case Shortfall::roundoff:
        shortfall = "roundoff";
        break;
    case Shortfall::divergence:
        shortfall = "divergence";
        break;
    case Shortfall::not_a_number:
        shortfall = "nan";
        break;
    }
    return py::make_tuple(estimate.value, estimate.error, estimate.evaluations,
                          shortfall == nullptr ? py::object(py::none()) : py::object(py::str(shortfall)));
}

}  // namespace orvane::bindings

PYBIND11_MODULE(_orvane_precise, m) {
    m.doc() = "The engine of orvane.precise; use that package, which documents and checks every entry.";
    orvane::bindings::register_precise_integration(m);
}
