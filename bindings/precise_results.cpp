#include "precise_results.hpp"

namespace orvane::bindings {

namespace {

// A shortfall as the package reads it: None or its name.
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
    }
    return name == nullptr ? py::object(py::none()) : py::object(py::str(name));
}

}  // namespace

// Fields that are results themselves are returned as copies, which own
// their value: a reference into the parent would look, to the casters of
// constructed_only.hpp, like an object made by __new__ alone.
void register_precise_results(py::module_& m) {
    py::class_<Estimate>(m, "Estimate", py::is_final(), "A value, its estimated absolute error, the evaluations spent and the shortfall.")
        .def_readonly("value", &Estimate::value)
        .def_readonly("error", &Estimate::error)
        .def_readonly("evaluations", &Estimate::evaluations)
        .def_property_readonly("shortfall", [](const Estimate& e) { return shortfall_name(e.shortfall); });

    py::class_<PreciseLimits::SideLimit>(m, "SideLimit", py::is_final(), "A limit's estimate and whether the limit exists.")
        .def_property_readonly("estimate", [](const PreciseLimits::SideLimit& s) { return s.estimate; })
        .def_readonly("exists", &PreciseLimits::SideLimit::exists);

    py::class_<PreciseLimits::Limit>(m, "Limit", py::is_final(), "A limit, with its one-sided limits after a two-sided call at a finite point.")
        .def_property_readonly("limit", [](const PreciseLimits::Limit& l) { return l.limit; })
        .def_property_readonly("left", [](const PreciseLimits::Limit& l) { return l.left; })
        .def_property_readonly("right", [](const PreciseLimits::Limit& l) { return l.right; });

    py::class_<PreciseSeries::Taylor>(m, "Taylor", py::is_final(), "Taylor coefficients, their errors, the radius of convergence.")
        .def_readonly("coefficients", &PreciseSeries::Taylor::coefficients)
        .def_readonly("errors", &PreciseSeries::Taylor::errors)
        .def_readonly("radius", &PreciseSeries::Taylor::radius)
        .def_readonly("evaluations", &PreciseSeries::Taylor::evaluations)
        .def_property_readonly("shortfall", [](const PreciseSeries::Taylor& t) { return shortfall_name(t.shortfall); });
}

}  // namespace orvane::bindings
