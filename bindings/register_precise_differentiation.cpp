/*
 * Registers the precise derivative. It parses the direction first and then takes one of two paths.
 * With analytic set, f is wrapped as a complex batch function and only the two-sided direction is
 * allowed. Otherwise f is wrapped as a real batch function whose domain errors become NaN.
 */
#include "pybind11.hpp"

#include <string>

#include "batch_bridge.hpp"
#include "differentiation/precise.hpp"
#include "precise_registration.hpp"

namespace orvane::bindings {

void register_precise_differentiation(py::module_& m) {
    m.def("derivative",
          [](const py::object& f, double x, int n, const std::string& direction, double rtol,
             std::int64_t max_evaluations, bool vectorized, bool analytic) {
              // The third field is the batch size: vectorized_steps_per_batch when f takes arrays,
              // and one step per call otherwise.
              const PreciseDifferentiation::Options options{
                  rtol, max_evaluations, vectorized ? vectorized_steps_per_batch : std::size_t{1}};
              // The direction is parsed even when analytic is set, so the analytic path can reject
              // any direction other than both.
              const Direction side = parse_strict_direction(direction);
              if (analytic) {
                  if (side != Direction::both) {
                      throw py::value_error("direction must be 'both' with analytic=True: circles about x lie on both sides");
                  }
                  return with_complex_batch_function(f, vectorized, [&](const ComplexBatchFunction& batch) {
                      return PreciseDifferentiation::derivative(batch, x, n, options);
                  });
              }
              // With as_nan, a point where f raises a domain error is read as NaN instead of
              // ending the call.
              return with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                  return PreciseDifferentiation::derivative(batch, x, n, side, options);
              });
          },
          py::arg("f"), py::arg("x"), py::arg("n"), py::arg("direction"), py::arg("rtol"),
          py::arg("max_evaluations"), py::arg("vectorized"), py::arg("analytic"));
}

}  // namespace orvane::bindings
