#include "pybind11.hpp"

#include <string>

#include "batch_bridge.hpp"
#include "limits/precise.hpp"
#include "precise_registration.hpp"

namespace orvane::bindings {

void register_precise_limits(py::module_& m) {
    m.def("limit",
          [](const py::object& f, double x, const std::string& direction, double rtol, std::int64_t max_evaluations,
             bool vectorized) {
              const Direction parsed = parse_strict_direction(direction);
              const PreciseLimits::Options options{rtol, max_evaluations};
              // A side where f raises a domain error is a side where f is undefined, not a failure.
              return with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                  return PreciseLimits::limit(batch, x, parsed, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("direction"), py::arg("rtol"), py::arg("max_evaluations"),
          py::arg("vectorized"));
}

}  // namespace orvane::bindings
