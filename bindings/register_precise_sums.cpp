/*
 * Registers nsum. It wraps f as a real batch function that reads domain errors as NaN, then passes
 * start, stop and the tolerances to PreciseSums::nsum.
 */
#include "pybind11.hpp"

#include "batch_bridge.hpp"
#include "precise_registration.hpp"
#include "sums/precise.hpp"

namespace orvane::bindings {

void register_precise_sums(py::module_& m) {
    m.def("nsum",
          [](const py::object& f, double start, double stop, double rtol, double atol, std::int64_t max_evaluations,
             bool vectorized) {
              // start and stop are doubles, so a Python float('inf') converts for either one.
              const PreciseSums::Options options{rtol, atol, max_evaluations};
              // f undefined between integers makes the tail integral NaN,
              // which the sum then does without.
              return with_batch_function(f, vectorized, DomainErrors::as_nan, [&](const BatchFunction& batch) {
                      return PreciseSums::nsum(batch, start, stop, options);
                  });
          },
          py::arg("f"), py::arg("start"), py::arg("stop"), py::arg("rtol"), py::arg("atol"),
          py::arg("max_evaluations"), py::arg("vectorized"));
}

}  // namespace orvane::bindings
