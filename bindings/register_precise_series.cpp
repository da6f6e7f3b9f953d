/*
 * Registers the precise Taylor expansion. With analytic set it uses a complex batch wrapper of f;
 * otherwise it uses a real batch wrapper whose domain errors become NaN. Both paths call
 * PreciseSeries::taylor with the same centre, order and options.
 */
#include "pybind11.hpp"

#include <pybind11/stl.h>

#include "batch_bridge.hpp"
#include "precise_registration.hpp"
#include "series/precise.hpp"

namespace orvane::bindings {

void register_precise_series(py::module_& m) {
    m.def("taylor",
          [](const py::object& f, double a, int n, double rtol, std::int64_t max_evaluations, bool vectorized,
             bool analytic) {
              // Only rtol and max_evaluations reach the core; vectorized changes how f is wrapped,
              // not the options.
              const PreciseSeries::Options options{rtol, max_evaluations};
              if (analytic) {
                  return with_complex_batch_function(f, vectorized, [&](const ComplexBatchFunction& batch) {
                      return PreciseSeries::taylor(batch, a, n, options);
                  });
              }
              // Points outside f's domain narrow the interval instead of failing.
              return with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                  return PreciseSeries::taylor(batch, a, n, options);
              });
          },
          py::arg("f"), py::arg("a"), py::arg("n"), py::arg("rtol"), py::arg("max_evaluations"),
          py::arg("vectorized"), py::arg("analytic"));
}

}  // namespace orvane::bindings
