/*
 * Registers the precise integral. It forwards the bounds, tolerances and list of interior points
 * to PreciseIntegration::integral through a batch wrapper of f, and domain errors from f are
 * raised rather than read as NaN.
 */
#include "pybind11.hpp"

#include <pybind11/stl.h>

#include "batch_bridge.hpp"
#include "integration/precise.hpp"
#include "precise_registration.hpp"

namespace orvane::bindings {

void register_precise_integration(py::module_& m) {
    m.def("integral",
          [](const py::object& f, double a, double b, double rtol, double atol,
             const std::vector<double>& points, std::int64_t max_evaluations, bool vectorized) {
              const PreciseIntegration::Options options{rtol, atol, max_evaluations};
              return with_batch_function(f, vectorized, DomainErrors::raise, [&](const BatchFunction& batch) {
                  // points is the std::vector that the stl caster built from the Python sequence
                  // before this call.
                  return PreciseIntegration::integral(batch, a, b, points, options);
              });
          },
          py::arg("f"), py::arg("a"), py::arg("b"), py::arg("rtol"), py::arg("atol"), py::arg("points"),
          py::arg("max_evaluations"), py::arg("vectorized"));
}

}  // namespace orvane::bindings
