#include "pybind11.hpp"

#include <string>

#include "batch_bridge.hpp"
#include "differentiation/precise.hpp"
#include "precise_registration.hpp"

namespace orvane::bindings {

namespace {

// A vectorized f pays per call, so it gets this many steps' points at once.
constexpr std::size_t vectorized_steps_per_batch = 8;

}  // namespace

void register_precise_differentiation(py::module_& m) {
    m.def("derivative",
          [](const py::object& f, double x, int n, const std::string& direction, double rtol,
             std::int64_t max_evaluations, bool vectorized) {
              const PreciseDifferentiation::Options options{
                  rtol, max_evaluations, vectorized ? vectorized_steps_per_batch : std::size_t{1}};
              const Direction side = parse_strict_direction(direction);
              return with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                  return PreciseDifferentiation::derivative(batch, x, n, side, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("n"), py::arg("direction"), py::arg("rtol"),
          py::arg("max_evaluations"), py::arg("vectorized"));
}

}  // namespace orvane::bindings
