#include "pybind11.hpp"

#include <string>

#include "batch_bridge.hpp"
#include "limits/precise.hpp"
#include "precise_registration.hpp"

namespace orvane::bindings {

namespace {

// (value, error, evaluations, shortfall, exists), the Estimate's tuple with the verdict.
py::tuple side_tuple(const PreciseLimits::SideLimit& side) {
    const py::tuple estimate = estimate_tuple(side.estimate);
    return py::make_tuple(estimate[0], estimate[1], estimate[2], estimate[3], side.exists);
}

py::object optional_side(const std::optional<PreciseLimits::SideLimit>& side) {
    return side ? py::object(side_tuple(*side)) : py::object(py::none());
}

}  // namespace

void register_precise_limits(py::module_& m) {
    m.def("limit",
          [](const py::object& f, double x, const std::string& direction, double rtol, std::int64_t max_evaluations,
             bool vectorized) {
              const Direction parsed = parse_strict_direction(direction);
              const PreciseLimits::Options options{rtol, max_evaluations};
              // A side where f raises a domain error is a side where f is undefined, not a failure.
              const PreciseLimits::Limit found =
                  with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                      return PreciseLimits::limit(batch, x, parsed, options);
                  });
              return py::make_tuple(side_tuple(found.limit), optional_side(found.left), optional_side(found.right));
          },
          py::arg("f"), py::arg("x"), py::arg("direction"), py::arg("rtol"), py::arg("max_evaluations"),
          py::arg("vectorized"));
}

}  // namespace orvane::bindings
